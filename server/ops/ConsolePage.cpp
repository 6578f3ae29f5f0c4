/*
 * Holds the operator console's HTML as two string literals that OpsServer sends: the password form
 * to a browser without a session, the console to one with a session. The console's script fetches
 * /console/state and /metrics every 5 seconds, and again after each button's post. The state
 * answer also carries the token that the script sends back in X-Console-Token with each action, so
 * a button works only once a state answer has arrived. The JSON members, metric names and form
 * fields used here must match what OpsServer and Metrics write and read.
 */
#include "server/ops/ConsolePage.h"

namespace server {

// The view points at a literal that lives as long as the program, so a caller may keep it without
// copying. OpsServer::consoleLogin() sends this same form again, with status 403, after a wrong
// password.
std::string_view consoleLoginPage() {
    // The browser posts the field URL-encoded to /console/login, where consoleLogin() looks it up
    // as "password": rename one and the other must follow. The literal ends at the first closing
    // parenthesis directly followed by a double quote, so the markup must not contain that pair.
    return R"(<!doctype html>
<html><head><meta charset="utf-8"><title>oremarsh-server console</title></head>
<body style="font-family:sans-serif">
<h1>oremarsh-server console</h1>
<form id="login" method="post" action="/console/login">
<label>Password <input type="password" name="password" autofocus></label>
<button type="submit">Sign in</button>
</form>
</body></html>
)";
}

// The page is sent without data, just question marks and empty tables, and refresh() fills it in.
// When /console/state answers 401 the session is over, and the script loads /console again, which
// then shows the password form.
std::string_view consolePage() {
    // The request rate is the difference between two samples: totals of 100 and then 150, taken 5
    // s apart, give 10.0. The first sample has no predecessor and counts as 0, and Math.max keeps
    // a counter that restarted from zero from giving a negative rate. Each curve is scaled to its
    // own highest value, at least 1, so the heights of the two curves cannot be compared. sum()
    // accepts a name only when a space or a brace follows it, which leaves out longer names that
    // begin the same.
    return R"(<!doctype html>
<html><head><meta charset="utf-8"><title>oremarsh-server console</title>
<style>
body{font-family:sans-serif;margin:1em;background:#f6f5f0}
section{background:#fff;border:1px solid #ccc;border-radius:4px;padding:.5em 1em;margin:.5em 0}
table{border-collapse:collapse}td,th{padding:2px 8px;border-bottom:1px solid #eee;text-align:left}
#events{font-family:monospace;font-size:12px;max-height:18em;overflow:auto;white-space:pre}
</style></head>
<body>
<h1>oremarsh-server console</h1>
<section><h2>Now</h2>
<p>Players online: <b id="players-online">?</b> &middot; requests per second: <b id="request-rate">?</b>
&middot; <span id="drain-state"></span> <button id="drain">Drain this server</button></p>
<canvas id="chart" width="720" height="160"></canvas>
<p><small>Players online (blue) and requests per second (orange), one sample every 5 s.</small></p>
</section>
<section><h2>Rooms and matches</h2>
<table id="rooms"><thead><tr><th>Room</th><th>Players</th><th>State</th><th>Score</th><th>Time left</th><th></th></tr></thead><tbody></tbody></table>
</section>
<section><h2>Game servers</h2><table id="servers"><thead><tr><th>Server</th><th>Players</th></tr></thead><tbody></tbody></table></section>
<section><h2>Leaderboard</h2>
<table id="top"><thead><tr><th>#</th><th>Name</th><th>Wins</th><th>Draws</th><th>Losses</th></tr></thead><tbody></tbody></table>
</section>
<section><h2>Last log events (newest first)</h2><div id="events"></div></section>
<script>
"use strict";
let token = "";
const samples = []; // {players, requests, at}
const keep = 60;    // 5 minutes

function cell(row, text) { const td = document.createElement("td"); td.textContent = text; row.appendChild(td); return td; }
function fill(id, rows, build) {
  const body = document.querySelector("#" + id + " tbody");
  body.replaceChildren();
  for (const item of rows) { const tr = document.createElement("tr"); build(tr, item); body.appendChild(tr); }
}
function post(path, body) {
  return fetch(path, {method: "POST", headers: {"X-Console-Token": token,
    "Content-Type": "application/x-www-form-urlencoded"}, body: body}).then(refresh);
}
function sum(text, name) {
  let total = 0;
  for (const line of text.split("\n")) {
    if (line.startsWith(name + " ") || line.startsWith(name + "{")) total += Number(line.slice(line.lastIndexOf(" ") + 1));
  }
  return total;
}
function draw() {
  const canvas = document.getElementById("chart"), g = canvas.getContext("2d");
  g.clearRect(0, 0, canvas.width, canvas.height);
  g.strokeStyle = "#ccc"; g.strokeRect(0, 0, canvas.width, canvas.height);
  const rates = samples.map((s, i) => i === 0 ? 0 : Math.max(0, (s.requests - samples[i - 1].requests) / ((s.at - samples[i - 1].at) / 1000)));
  const series = [[samples.map(s => s.players), "#2060c0"], [rates, "#e08020"]];
  for (const [values, colour] of series) {
    const top = Math.max(1, ...values);
    g.strokeStyle = colour; g.beginPath();
    values.forEach((v, i) => {
      const x = i * canvas.width / (keep - 1), y = canvas.height - 4 - v / top * (canvas.height - 8);
      i === 0 ? g.moveTo(x, y) : g.lineTo(x, y);
    });
    g.stroke();
    g.fillStyle = colour; g.fillText("max " + (Number.isInteger(top) ? top : top.toFixed(1)), 6, colour === "#2060c0" ? 14 : 28);
  }
  document.getElementById("request-rate").textContent = rates.length ? rates[rates.length - 1].toFixed(1) : "?";
}
function showState(state) {
  token = state.token;
  document.getElementById("drain-state").textContent = state.draining ? "draining: no new matches" : "taking new matches";
  fill("rooms", state.rooms, (tr, room) => {
    const number = cell(tr, room.number); number.className = "room";
    cell(tr, room.players.join(" vs ")); cell(tr, room.state);
    cell(tr, room.state === "playing" ? room.scores.join(" : ") : "");
    cell(tr, room.state === "playing" ? room.secondsLeft + " s" : "");
    const actions = cell(tr, "");
    if (room.state === "playing") {
      const button = document.createElement("button"); button.textContent = "End match";
      button.onclick = () => post("/console/end-match", "room=" + room.number); actions.appendChild(button);
    }
  });
  fill("servers", state.servers, (tr, server) => { cell(tr, server.name); cell(tr, server.players); });
  fill("top", state.top, (tr, row) => { cell(tr, row.rank); cell(tr, row.name); cell(tr, row.win); cell(tr, row.draw); cell(tr, row.lose); });
  document.getElementById("events").textContent = state.events.slice().reverse()
    .map(e => [e.time.slice(11, 23), e.level.padEnd(5), e.event.padEnd(24), e.msg].join("  ")).join("\n");
}
function refresh() {
  fetch("/console/state").then(r => r.ok ? r.json() : Promise.reject(r.status)).then(showState)
    .catch(status => { if (status === 401) location.replace("/console"); });
  fetch("/metrics").then(r => r.text()).then(text => {
    const players = sum(text, "oremarsh_players_online");
    document.getElementById("players-online").textContent = players;
    samples.push({players: players, requests: sum(text, "oremarsh_game_request_seconds_count") +
      sum(text, "oremarsh_web_request_seconds_count"), at: Date.now()});
    if (samples.length > keep) samples.shift();
    draw();
  });
}
document.getElementById("drain").onclick = () => { if (confirm("Drain this server?")) post("/console/drain", ""); };
refresh();
setInterval(refresh, 5000);
</script>
</body></html>
)";
}

} // namespace server
