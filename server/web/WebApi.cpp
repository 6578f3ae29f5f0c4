#include "server/web/WebApi.h"

#include "common/net/JsonText.h"
#include "server/Log.h"
#include "server/store/Passwords.h"
#include "server/web/Bodies.h"

#include <cerrno>
#include <httplib.h>
#include <strings.h>

namespace server {

namespace {
constexpr int kDiscoveryCommand = 9;
constexpr int kTopPlayersCommand = 14;
constexpr int kPlayAllowed = 3; // "force_update": this version may play
constexpr int kCodeSuccess = 1;
constexpr int kCodeFailed = 2;
constexpr int kBadRequest = 400;
constexpr int kServerError = 500;
// The store could not keep a registration or a login (a full or read-only disk, the file lost), so
// nothing was done. The client's account tables have no code for that; it drops a 503 without a
// message and leaves its dialog as it was, for the player to try again.
constexpr int kUnavailable = 503;
constexpr int kCodeNotDone = 0; // in none of the client's tables: it acts on no code
constexpr std::chrono::seconds kReadTimeout{5};
constexpr const char* kJson = "application/json";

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
    JsonObject& raw(std::string_view key, std::string_view json) {
        open(key) += json;
        return *this;
    }
    std::string done() { return out_ + '}'; }

private:
    std::string& open(std::string_view key) {
        out_ += out_.size() > 1 ? "," : "";
        appendJsonString(out_, key);
        out_ += ':';
        return out_;
    }
    std::string out_ = "{";
};

void answer(httplib::Response& response, std::string json) {
    response.set_content(std::move(json), kJson);
}

void answerCode(httplib::Response& response, int code) {
    answer(response, JsonObject().number("code", code).done());
}

// The account a registration or login body names, when it is one and keeps the name and password
// rules; otherwise nullopt, and `response` already refuses it (400, or the broken rule's code).
std::optional<AccountBody> acceptAccountBody(std::string_view body, httplib::Response& response) {
    auto account = parseAccountBody(body);
    if (!account) {
        response.status = kBadRequest;
        return std::nullopt;
    }
    const AccountCode rules = checkAccountRules(*account);
    if (rules == AccountCode::Success) return account;
    answerCode(response, static_cast<int>(rules));
    return std::nullopt;
}

std::string rankArray(const RankRow& row, bool withRank) {
    std::string out = "[";
    appendJsonString(out, row.name);
    out += ',' + std::to_string(row.win) + ',' + std::to_string(row.draw) + ',' + std::to_string(row.lose);
    if (withRank) out += ',' + std::to_string(row.rank);
    return out + ']';
}

void answerNotDone(httplib::Response& response, const std::string& what, const std::exception& error) {
    logLine(LogLevel::Error, "web: " + what + " not done, the store cannot write: " + error.what());
    response.status = kUnavailable;
    answerCode(response, kCodeNotDone);
}

bool sameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}
} // namespace

const CoinPacks& coinPacks() {
    static const CoinPacks packs{{{"Handful", 1000}, {"Pouch", 3000}, {"Chest", 7000}, {"Vault", 15000}}};
    return packs;
}

WebApi::WebApi(Store& store, Discovery discovery)
    : store_(store), discovery_(std::move(discovery)), http_(std::make_unique<httplib::Server>()) {
    routes();
}

WebApi::~WebApi() {
    stop();
}

void WebApi::routes() {
    http_->new_task_queue = [] { return new httplib::ThreadPool(kThreads); };
    http_->set_payload_max_length(kMaxBodyBytes);
    http_->set_read_timeout(kReadTimeout);
    http_->set_write_timeout(kReadTimeout);
    // One request a connection: a kept-alive connection would hold a pool thread, and stop() would
    // wait for its time-out.
    http_->set_keep_alive_max_count(1);
    // A handler that throws (the store failing) answers 500 rather than ending the process.
    http_->set_exception_handler([](const httplib::Request&, httplib::Response& response, std::exception_ptr error) {
        try {
            if (error) std::rethrow_exception(error);
        } catch (const std::exception& e) {
            logLine(LogLevel::Error, std::string("web: ") + e.what());
        } catch (...) {
        }
        response.status = kServerError;
    });
    auto bind = [this](void (WebApi::*handler)(const httplib::Request&, httplib::Response&)) {
        return [this, handler](const httplib::Request& request, httplib::Response& response) {
            (this->*handler)(request, response);
        };
    };
    http_->Get("/v1/client/", bind(&WebApi::client));
    http_->Post("/v1/id/reg/", bind(&WebApi::registration));
    http_->Post("/v1/id/login/", bind(&WebApi::login));
    http_->Post("/v1/purchase/reqs/", bind(&WebApi::purchaseRequest));
    http_->Post("/v1/purchase/conf/", bind(&WebApi::purchaseConfirm));
}

int WebApi::start(const std::string& host, int port, std::error_code& error) {
    errno = 0;
    const int bound = port == 0 ? http_->bind_to_any_port(host) : (http_->bind_to_port(host, port) ? port : -1);
    if (bound < 0) {
        // cpp-httplib reports only failure; the failed call's errno is still there.
        error = std::error_code(errno != 0 ? errno : EADDRNOTAVAIL, std::generic_category());
        return -1;
    }
    thread_ = std::thread([this] { http_->listen_after_bind(); });
    return bound;
}

void WebApi::stop() {
    http_->stop();
    if (thread_.joinable()) thread_.join();
}

void WebApi::client(const httplib::Request& request, httplib::Response& response) {
    const std::string command = request.get_param_value("command");
    if (command == std::to_string(kDiscoveryCommand)) {
        JsonObject json;
        json.flag("accessable", true).number("force_update", kPlayAllowed);
        json.text("host", discovery_.gameHost).number("port", discovery_.gamePort).text("gift", discovery_.gift);
        if (!discovery_.broadcast.empty()) json.text("broadcast", discovery_.broadcast);
        return answer(response, json.done());
    }
    if (command == std::to_string(kTopPlayersCommand)) {
        std::string data = "[";
        for (const RankRow& row : store_.topPlayers(kTopCount)) data += (data.size() > 1 ? "," : "") + rankArray(row, false);
        data += ']';
        const auto me = store_.rankOf(request.get_param_value("acc"));
        return answer(response, JsonObject()
                                    .number("code", kCodeSuccess)
                                    .raw("data", data)
                                    .raw("me", me ? rankArray(*me, true) : "[]")
                                    .done());
    }
    response.status = kBadRequest;
}

void WebApi::registration(const httplib::Request& request, httplib::Response& response) {
    const auto account = acceptAccountBody(request.body, response);
    if (!account) return;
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
    logLine(LogLevel::Info, "web: registration of " + account->name + (created ? "" : " refused: name taken"));
    answerCode(response, static_cast<int>(created ? AccountCode::Success : AccountCode::Existed));
}

void WebApi::login(const httplib::Request& request, httplib::Response& response) {
    const auto account = acceptAccountBody(request.body, response);
    if (!account) return;
    const auto found = store_.findAccount(account->name);
    if (!found) return answerCode(response, static_cast<int>(AccountCode::NotExist));
    const auto& [hash, registeredName] = *found;
    if (!verifyPassword(hash, account->password)) {
        logLine(LogLevel::Info, "web: wrong password for " + registeredName);
        return answerCode(response, static_cast<int>(AccountCode::InvalidPass));
    }
    std::string token;
    try {
        token = store_.issueToken(registeredName, Store::Clock::now() + kTokenLifetime);
    } catch (const std::exception& error) {
        return answerNotDone(response, "login of " + registeredName, error);
    }
    logLine(LogLevel::Info, "web: login of " + registeredName);
    answer(response, JsonObject()
                         .number("code", kCodeSuccess)
                         .text("acc", registeredName)
                         .text("signature", token)
                         .done());
}

bool WebApi::sessionIs(const httplib::Request& request, const std::string& name) {
    const auto owner = store_.accountOfToken(request.get_header_value("signature"), Store::Clock::now());
    return owner && sameName(*owner, name);
}

void WebApi::purchaseRequest(const httplib::Request& request, httplib::Response& response) {
    const auto name = parsePurchaseRequestBody(request.body);
    if (!name || !sessionIs(request, *name)) {
        response.status = kBadRequest;
        return;
    }
    const std::string id = store_.openPurchase(*name);
    logLine(LogLevel::Info, "web: purchase opened for " + *name);
    answer(response, JsonObject().number("code", kCodeSuccess).text("id", id).done());
}

void WebApi::purchaseConfirm(const httplib::Request& request, httplib::Response& response) {
    const auto confirm = parseConfirmBody(request.body);
    if (!confirm || !sessionIs(request, confirm->name)) {
        response.status = kBadRequest;
        return;
    }
    if (confirm->pack < 1 || confirm->pack > kCoinPackCount) return answerCode(response, kCodeFailed);
    const int coins = coinPacks()[static_cast<std::size_t>(confirm->pack - 1)].coins;
    const ConfirmResult result = store_.confirmPurchase(confirm->name, confirm->id, confirm->pack, coins);
    if (result != ConfirmResult::Confirmed) {
        // A repeated or unknown confirmation credits nothing; the client then drops its pending copy.
        logLine(LogLevel::Info, "web: purchase confirmation refused for " + confirm->name);
        return answerCode(response, kCodeFailed);
    }
    logLine(LogLevel::Info, "web: purchase confirmed for " + confirm->name + ", " + std::to_string(coins) + " coins");
    answer(response, JsonObject().number("code", kCodeSuccess).number("money", coins).done());
}

} // namespace server
