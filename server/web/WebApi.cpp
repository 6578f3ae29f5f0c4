/*
 * Answers the game client's web requests: server discovery, rankings, accounts and coin purchases.
 * Each handler parses its input, applies the limits or the session check, asks the store, and
 * writes a small JSON object whose "code" the client acts on. Handlers run on the HTTP server's
 * worker threads, several at once. Login hands out a token that the purchase handlers later demand
 * in a header. A purchase is opened, reported paid by the store or the sandbox, and credited only
 * when the client confirms it.
 */
#include "server/web/WebApi.h"

#include "common/net/JsonText.h"
#include "common/net/SameName.h"
#include "common/net/WebCode.h"
#include "server/Log.h"
#include "server/ops/Metrics.h"
#include "server/store/Passwords.h"
#include "server/web/Bodies.h"
#include "server/web/HttpServer.h"

#include <variant>

namespace server {

namespace {
// These numbers are cast from the shared enumerations, so renumbering an enumerator there changes
// what is read from and sent to clients.
constexpr int kDiscoveryCommand = static_cast<int>(ClientCommand::Discovery);
constexpr int kTopPlayersCommand = static_cast<int>(ClientCommand::TopPlayers);
constexpr int kPlayAllowed = static_cast<int>(UpdateRule::MayPlay);
constexpr int kCodeSuccess = kWebSuccess;
constexpr int kCodeFailed = static_cast<int>(PurchaseCode::Failed);
constexpr int kCodeNotPaidYet = static_cast<int>(PurchaseCode::NotPaidYet);
constexpr int kBadRequest = 400;
constexpr int kForbidden = 403;
constexpr int kNotFound = 404;
constexpr int kConflict = 409;
constexpr int kServerError = 500;
// The store could not keep a registration or a login (a full or read-only disk, the file lost), so
// nothing was done. The client's account tables have no code for that; it drops a 503 without a
// message and leaves its dialog as it was, for the player to try again.
constexpr int kUnavailable = 503;
constexpr int kCodeNotDone = 0; // in none of the client's tables: it acts on no code
constexpr const char* kJson = "application/json";
// The maintenance dialog's text when no game server can take a player.
constexpr const char* kAllServersBusy = "All game servers are busy. Try again in a minute.";

// A JSON object written member by member: {"k":v,...}.
class JsonObject {
public:
    JsonObject& text(std::string_view key, std::string_view value) {
        appendJsonString(open(key), value);
        return *this;
    }
    JsonObject& number(std::string_view key, long long value) {
        open(key) += std::to_string(value);
        return *this;
    }
    JsonObject& flag(std::string_view key, bool value) {
        open(key) += value ? "true" : "false";
        return *this;
    }
    // The value goes in unescaped, so it must already be valid JSON, such as the output of
    // rankArray or featureList.
    JsonObject& raw(std::string_view key, std::string_view json) {
        open(key) += json;
        return *this;
    }
    // Returns a closed copy; the object itself stays open.
    std::string done() { return out_ + '}'; }

private:
    // Writes the separator, the key and the colon, then returns the buffer for the caller to
    // append the value. A size above 1 means that something follows the opening brace, so only
    // later members get a comma: {"code":1 becomes {"code":1,"id": and so on.
    std::string& open(std::string_view key) {
        out_ += out_.size() > 1 ? "," : "";
        appendJsonString(out_, key);
        out_ += ':';
        return out_;
    }
    std::string out_ = "{";
};

// ["a","b"]
std::string featureList(const std::vector<std::string>& features) {
    std::string list = "[";
    for (const std::string& feature : features) {
        if (list.size() > 1) list += ',';
        appendJsonString(list, feature);
    }
    return list + ']';
}

// Leaves the status alone; a handler that wants another one sets it itself.
void answer(HttpResponse& response, std::string json) {
    response.set_content(std::move(json), kJson);
}

void answerCode(HttpResponse& response, int code) {
    answer(response, JsonObject().number("code", code).done());
}

// The account a registration or login body names, when it is one and keeps the name and password
// rules; otherwise nullopt, and `response` already refuses it (400, or the broken rule's code).
std::optional<AccountBody> acceptAccountBody(std::string_view body, HttpResponse& response) {
    auto account = parseAccountBody(body);
    if (!account) {
        response.status = kBadRequest;
        return std::nullopt;
    }
    // A broken rule is answered with its code in the JSON body, whereas a body that doesn't parse
    // gets a bare 400.
    const AccountCode rules = checkAccountRules(*account);
    if (rules == AccountCode::Success) return account;
    answerCode(response, static_cast<int>(rules));
    return std::nullopt;
}

// A store report that changes nothing: its status and the reason the store is told.
struct Refusal {
    int status;
    const char* error;
};

Refusal refusalOf(ReportRefusal why) {
    switch (why) {
    case ReportRefusal::BadSignature:
        return {kForbidden, "bad signature"};
    case ReportRefusal::Unreadable:
        return {kBadRequest, "unreadable report"};
    case ReportRefusal::Stale:
        return {kForbidden, "stale report"};
    case ReportRefusal::Replayed:
        return {kForbidden, "replayed report"};
    }
    // Reached only by a value outside the enumeration, which is still refused rather than let
    // through.
    return {kForbidden, "refused"};
}

void refuse(HttpResponse& response, Refusal refusal) {
    response.status = refusal.status;
    answer(response, JsonObject().number("code", kCodeFailed).text("error", refusal.error).done());
}

// A row is positional, so the order is part of the format: name, wins, draws, losses and, if asked
// for, the rank, as in ["ann",5,1,2,7].
std::string rankArray(const RankRow& row, bool withRank) {
    std::string out = "[";
    appendJsonString(out, row.name);
    out += ',' + std::to_string(row.win) + ',' + std::to_string(row.draw) + ',' + std::to_string(row.lose);
    if (withRank) out += ',' + std::to_string(row.rank);
    return out + ']';
}

// Only the body size and the worker count are set here; connection counts and timeouts keep the
// HttpServer defaults.
HttpServer::Limits webLimits() {
    HttpServer::Limits limits;
    limits.request.maxBodyBytes = WebApi::kMaxBodyBytes;
    limits.workers = WebApi::kWorkers;
    return limits;
}

// The exception's text goes to the log only. The client sees the 503 and a code it doesn't act on.
void answerNotDone(HttpResponse& response, const std::string& what, const std::exception& error) {
    logLine(LogLevel::Error, "web.not_done", "web: " + what + " not done, the store cannot write: " + error.what());
    response.status = kUnavailable;
    answerCode(response, kCodeNotDone);
}

} // namespace

WebApi::WebApi(Store& store, Discovery discovery, WebApiRules rules)
    : store_(store), discovery_(std::move(discovery)), payments_(std::move(rules.payments)),
      limits_(store, rules.limits), http_(std::make_unique<HttpServer>(webLimits())) {
    // Routes and observer must both be in place before listen(), so they are set up here and not
    // in start().
    routes();
    http_->observe([](std::string_view path, int status, double seconds) { metrics().webRequest(path, status, seconds); });
}

WebApi::~WebApi() {
    // The handlers capture `this`, so the worker threads must be joined before any member is
    // destroyed. Stopping twice does no harm, as HttpServer::stop is idempotent.
    stop();
}

void WebApi::routes() {
    // Turns a member function into the handler type the HTTP server takes. All the routes share
    // this one WebApi object across the worker threads.
    auto bind = [this](void (WebApi::*handler)(const HttpRequest&, HttpResponse&)) {
        return [this, handler](const HttpRequest& request, HttpResponse& response) {
            (this->*handler)(request, response);
        };
    };
    http_->Get("/v1/client/", bind(&WebApi::client));
    http_->Post("/v1/id/reg/", bind(&WebApi::registration));
    http_->Post("/v1/id/login/", bind(&WebApi::login));
    http_->Post("/v1/purchase/reqs/", bind(&WebApi::purchaseRequest));
    http_->Post("/v1/purchase/conf/", bind(&WebApi::purchaseConfirm));
    // Without signed reports the path isn't registered at all, so a report sent to it gets the
    // server's ordinary 404.
    if (payments_.takesReports()) http_->Post("/v1/store/paid", bind(&WebApi::storePaid));
}

int WebApi::start(const std::string& host, int port, std::string& reason) {
    // Passes on the bound port, which matters when `port` is 0 and the system chooses, or -1 with
    // the reason filled in.
    return http_->listen(host, port, reason);
}

int WebApi::start(const std::string& host, int port) {
    std::string reason;
    return start(host, port, reason);
}

void WebApi::stop() {
    http_->stop();
}

void WebApi::client(const HttpRequest& request, HttpResponse& response) {
    const std::string command = request.get_param_value("command");
    // The command is compared as text, so it must match the decimal form exactly: a leading zero
    // or a missing parameter falls through to the 400 at the end.
    if (command == std::to_string(kDiscoveryCommand)) return discover(response);
    if (command == std::to_string(kTopPlayersCommand)) {
        std::string data = "[";
        // The size test puts a comma before every row but the first, as in JsonObject. With no
        // players the result is "[]".
        for (const RankRow& row : store_.topPlayers(kTopCount)) data += (data.size() > 1 ? "," : "") + rankArray(row, false);
        data += ']';
        // An account without a ranking gives an empty array for "me", so the member is present in
        // every answer to this command.
        const auto me = store_.rankOf(request.get_param_value("acc"));
        return answer(response, JsonObject()
                                    .number("code", kCodeSuccess)
                                    .raw("data", data)
                                    .raw("me", me ? rankArray(*me, true) : "[]")
                                    .done());
    }
    response.status = kBadRequest;
}

// A database that cannot answer offers no server either: the player is told to wait, as when all are full.
void WebApi::discover(HttpResponse& response) {
    // The configured address is the answer when no heartbeat limit is set; otherwise it is
    // replaced by a live server from the store.
    GameAddress server{discovery_.gameHost, discovery_.gamePort};
    if (discovery_.heartbeatStale) {
        std::optional<GameAddress> live;
        try {
            // A failed read leaves `live` empty, so it joins the path for no live server below
            // instead of escaping as a 500.
            live = store_.fullestLiveServer(*discovery_.heartbeatStale);
        } catch (const std::exception& error) {
            logLine(LogLevel::Error, "web.discovery_failed", std::string("web: no game server read: ") + error.what());
        }
        if (!live)
            return answer(response, JsonObject().flag("accessable", false).text("reason", kAllServersBusy).done());
        server = std::move(*live);
    }
    JsonObject json;
    // "accessable" is spelled this way in both answers; it is a key on the wire, so changing it
    // changes the protocol.
    json.flag("accessable", true).number("force_update", kPlayAllowed);
    json.text("host", server.host).number("port", server.port).text("gift", discovery_.gift);
    // Empty optional settings are left out altogether, not sent as empty values.
    if (!discovery_.broadcast.empty()) json.text("broadcast", discovery_.broadcast);
    // The protocol extensions this server speaks; a client uses only those it finds here.
    if (!discovery_.features.empty()) json.raw("features", featureList(discovery_.features));
    answer(response, json.done());
}

void WebApi::registration(const HttpRequest& request, HttpResponse& response) {
    const auto account = acceptAccountBody(request.body, response);
    if (!account) return;
    // The limit is asked before the lookup and the hash, so a refused address costs neither.
    if (!limits_.admitRegistration(request.remote_addr, Store::Clock::now()))
        return answerCode(response, static_cast<int>(AccountCode::OverLimit));
    // Spares a taken name the costly hash. It is no guarantee that the name stays free, which is
    // why the result of createAccount decides below.
    if (store_.findAccount(account->name)) return answerCode(response, static_cast<int>(AccountCode::Existed));
    const auto hash = hashPassword(account->password);
    if (!hash) {
        response.status = kServerError;
        return;
    }
    // Two registrations of one name at once: the store lets only the first in.
    bool created = false;
    try {
        created = store_.createAccount(account->name, *hash);
    } catch (const std::exception& error) {
        return answerNotDone(response, "registration of " + account->name, error);
    }
    logLine(LogLevel::Info, created ? "web.registered" : "web.registration_refused",
            "web: registration of " + account->name + (created ? "" : " refused: name taken"), {{"name", account->name}});
    answerCode(response, static_cast<int>(created ? AccountCode::Success : AccountCode::Existed));
}

void WebApi::login(const HttpRequest& request, HttpResponse& response) {
    const auto account = acceptAccountBody(request.body, response);
    if (!account) return;
    // Checked before any password work, so while a name or address must wait, even the right
    // password gets OverLimit.
    if (limits_.loginWaits(account->name, request.remote_addr, Store::Clock::now())) {
        metrics().loginRefused(LoginRefusal::OverLimit);
        return answerCode(response, static_cast<int>(AccountCode::OverLimit));
    }
    // In the test below verifyPassword has to stand before `!found`: the other way round, the
    // short circuit would skip the hash for an unknown name.
    const auto found = store_.findAccount(account->name);
    // An unknown name costs the hash a known one does: the time of the answer tells nothing.
    if (!verifyPassword(found ? found->first : dummyPasswordHash(), account->password) || !found) {
        // Failures count for unknown names as well as wrong passwords.
        limits_.loginFailed(account->name, request.remote_addr, Store::Clock::now());
        metrics().loginRefused(found ? LoginRefusal::WrongPassword : LoginRefusal::UnknownName);
        if (found)
            logLine(LogLevel::Info, "web.wrong_password", "web: wrong password for " + found->second,
                    {{"name", found->second}});
        else
            logLine(LogLevel::Info, "web.unknown_name", "web: unknown name");
        return answerCode(response,
                          static_cast<int>(found ? AccountCode::InvalidPass : AccountCode::NotExist));
    }
    // From here on the name as the store returns it is used, not the one typed; the token, the log
    // and the client's "acc" all carry it.
    const std::string& registeredName = found->second;
    limits_.loginSucceeded(registeredName);
    std::string token;
    try {
        // The token is issued before anything is answered, so a failing store yields a 503 and
        // never a success without a session.
        token = store_.issueToken(registeredName, Store::Clock::now() + kTokenLifetime);
    } catch (const std::exception& error) {
        return answerNotDone(response, "login of " + registeredName, error);
    }
    logLine(LogLevel::Info, "web.login", "web: login of " + registeredName, {{"name", registeredName}});
    answer(response, JsonObject()
                         .number("code", kCodeSuccess)
                         .text("acc", registeredName)
                         .text("signature", token)
                         .done());
}

// The "signature" header carries the token that login returned under the same key. The token must
// have an owner at this moment, and that owner must be the account named in the body, so one
// player's token can't act for another.
bool WebApi::sessionIs(const HttpRequest& request, const std::string& name) {
    const auto owner = store_.accountOfToken(request.get_header_value("signature"), Store::Clock::now());
    return owner && sameName(*owner, name);
}

void WebApi::purchaseRequest(const HttpRequest& request, HttpResponse& response) {
    const auto name = parsePurchaseRequestBody(request.body);
    // A malformed body and a missing or foreign session get the same 400.
    if (!name || !sessionIs(request, *name)) {
        response.status = kBadRequest;
        return;
    }
    // Decided before openPurchase, so no purchase is recorded that could never be paid.
    if (!payments_.open()) return answerCode(response, kCodeFailed); // no store to pay through
    // The client names this id again when confirming, and the store names it in its report. An
    // exception here isn't caught, so the HTTP server answers 500.
    const std::string id = store_.openPurchase(*name);
    logLine(LogLevel::Info, "web.purchase_opened", "web: purchase opened for " + *name, {{"name", *name}});
    metrics().purchase("opened");
    answer(response, JsonObject().number("code", kCodeSuccess).text("id", id).done());
}

void WebApi::purchaseConfirm(const HttpRequest& request, HttpResponse& response) {
    const auto confirm = parseConfirmBody(request.body);
    if (!confirm || !sessionIs(request, confirm->name)) {
        response.status = kBadRequest;
        return;
    }
    // The claimed pack is checked because the sandbox records it as the paid one, and it then
    // serves as a table index.
    if (confirm->pack < 1 || confirm->pack > kCoinPackCount) return answerCode(response, kCodeFailed);
    const PaidPack paid = payments_.paidPack(store_, confirm->name, confirm->id, confirm->pack);
    // The purchase exists but no payment has been reported. Nothing is changed, so the same
    // confirmation can succeed once the report is in.
    if (paid.known && !paid.pack) return answerCode(response, kCodeNotPaidYet);
    // The pack credited is the one the store reported, whatever the client names.
    const int coins = paid.pack ? coinPacks()[static_cast<std::size_t>(*paid.pack - 1)].coins : 0;
    // Past the check above, a known purchase has a pack, and `!paid.known` is tested first, so
    // dereferencing the pack is valid. Pack 1 is entry 0 of the table. Coins are granted only if
    // confirmPurchase returns Confirmed.
    if (!paid.known ||
        store_.confirmPurchase(confirm->name, confirm->id, *paid.pack, coins) != ConfirmResult::Confirmed) {
        // A repeated or unknown confirmation credits nothing; the client then drops its pending copy.
        logLine(LogLevel::Info, "web.purchase_refused", "web: purchase confirmation refused for " + confirm->name,
                {{"name", confirm->name}});
        metrics().purchase("refused");
        return answerCode(response, kCodeFailed);
    }
    logLine(LogLevel::Info, "web.purchase_confirmed",
            "web: purchase confirmed for " + confirm->name + ", " + std::to_string(coins) + " coins",
            {{"name", confirm->name}, {"coins", coins}});
    metrics().purchase("confirmed");
    // "money" is the number of coins in this pack, not the account's balance.
    answer(response, JsonObject().number("code", kCodeSuccess).number("money", coins).done());
}

void WebApi::storePaid(const HttpRequest& request, HttpResponse& response) {
    // The signature stands in for a session here. The nonce is spent once this accepts the report,
    // even if the purchase turns out to be unknown, so another try needs a fresh nonce and a new
    // signature.
    const auto checked = payments_.acceptReport(store_, request.body,
                                                request.get_header_value(Payments::kSignatureHeader),
                                                Store::Clock::now());
    if (const auto* why = std::get_if<ReportRefusal>(&checked)) {
        logLine(LogLevel::Info, "web.store_report_refused", std::string("web: store report refused: ") + refusalOf(*why).error,
                {{"reason", refusalOf(*why).error}});
        return refuse(response, refusalOf(*why));
    }
    const StoreReport& report = std::get<StoreReport>(checked);
    // Only records the payment; the coins wait for the client's confirmation.
    switch (store_.reportPaid(report.id, report.pack)) {
    case ReportResult::UnknownPurchase:
        return refuse(response, {kNotFound, "unknown purchase"});
    // The pack recorded first stands, and a report naming a different one is refused as a
    // conflict.
    case ReportResult::OtherPack:
        return refuse(response, {kConflict, "reported with another pack"});
    // A repeat with a new nonce gets the same success as the first report, so the store may report
    // again when an answer was lost.
    case ReportResult::Recorded:
    case ReportResult::AlreadyRecorded:
        break;
    }
    logLine(LogLevel::Info, "web.store_report_paid",
            "web: the store reported a purchase paid, pack " + std::to_string(report.pack), {{"pack", report.pack}});
    metrics().purchase("reported_paid");
    answerCode(response, kCodeSuccess);
}

} // namespace server
