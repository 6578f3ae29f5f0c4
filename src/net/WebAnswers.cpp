#include "net/WebAnswers.h"

#include "net/JsonRead.h"

namespace {

using rapidjson::Value;

// The body as an object with an integer "code"; false when it is not one.
bool readCode(std::string_view body, rapidjson::Document& document, std::int32_t& code) {
    return json::parseObject(body, document) && json::readInt(document, "code", code);
}

// [name, won, drawn, lost] and, with `withRank`, a fifth element: the rank. Longer arrays are fine.
bool readTopRow(const Value& row, bool withRank, MTop& out) {
    const rapidjson::SizeType needed = withRank ? 5 : 4;
    if (!row.IsArray() || row.Size() < needed) return false;
    return json::asString(row[0], out.name) && json::asInt(row[1], out.win) &&
           json::asInt(row[2], out.draw) && json::asInt(row[3], out.lose) &&
           (!withRank || json::asInt(row[4], out.rank));
}

bool readTopPlayers(const Value& data, std::vector<MTop>& players) {
    if (!data.IsArray()) return false;
    for (const Value& row : data.GetArray()) {
        if (row.IsArray() && !row.Empty() && row[0].IsNull()) continue; // a row without a player
        MTop top;
        if (!readTopRow(row, false, top)) return false;
        players.push_back(std::move(top));
    }
    return true;
}

} // namespace

std::optional<MAccountAnswer> parseAccountAnswer(std::string_view body, bool withAccount) {
    rapidjson::Document document;
    MAccountAnswer answer;
    if (!readCode(body, document, answer.code)) return std::nullopt;
    if (withAccount && answer.code == kWebSuccess &&
        !(json::readString(document, "acc", answer.acc) &&
          json::readString(document, "signature", answer.signature)))
        return std::nullopt;
    return answer;
}

std::optional<MTopAnswer> parseTopAnswer(std::string_view body) {
    rapidjson::Document document;
    MTopAnswer answer;
    if (!readCode(body, document, answer.code)) return std::nullopt;
    if (answer.code != kWebSuccess) return answer;
    const Value* data = json::member(document, "data");
    if (!data || !readTopPlayers(*data, answer.players)) return std::nullopt;
    // "me" may be missing or empty: the own row then stays as it was.
    const Value* me = json::member(document, "me");
    if (me && !(me->IsArray() && me->Empty())) {
        MTop own;
        if (!readTopRow(*me, true, own)) return std::nullopt;
        answer.me = std::move(own);
    }
    return answer;
}

std::optional<MPurchaseRequestAnswer> parsePurchaseRequestAnswer(std::string_view body) {
    rapidjson::Document document;
    MPurchaseRequestAnswer answer;
    if (!readCode(body, document, answer.code)) return std::nullopt;
    // An empty id could never be confirmed: "" means "no purchase pending".
    if (answer.code == kWebSuccess && (!json::readString(document, "id", answer.id) || answer.id.empty()))
        return std::nullopt;
    return answer;
}

std::optional<MPurchaseConfirmAnswer> parsePurchaseConfirmAnswer(std::string_view body) {
    rapidjson::Document document;
    MPurchaseConfirmAnswer answer;
    if (!readCode(body, document, answer.code)) return std::nullopt;
    if (answer.code == kWebSuccess && !json::readInt(document, "money", answer.money)) return std::nullopt;
    return answer;
}
