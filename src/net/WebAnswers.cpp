#include "net/WebAnswers.h"

#include "common/net/JsonRead.h"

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

// The answer when the body has its "code" and, on success, `readSuccess(document, answer)` finds what
// a success carries; nullopt otherwise.
template <class Answer, class ReadSuccess>
std::optional<Answer> parseAnswer(std::string_view body, ReadSuccess readSuccess) {
    rapidjson::Document document;
    Answer answer;
    if (!readCode(body, document, answer.code)) return std::nullopt;
    if (answer.code == kWebSuccess && !readSuccess(document, answer)) return std::nullopt;
    return answer;
}

} // namespace

std::optional<MAccountAnswer> parseAccountAnswer(std::string_view body, bool withAccount) {
    return parseAnswer<MAccountAnswer>(
        body, [withAccount](const rapidjson::Document& document, MAccountAnswer& answer) {
            return !withAccount || (json::readString(document, "acc", answer.acc) &&
                                    json::readString(document, "signature", answer.signature));
        });
}

std::optional<MTopAnswer> parseTopAnswer(std::string_view body) {
    return parseAnswer<MTopAnswer>(body, [](const rapidjson::Document& document, MTopAnswer& answer) {
        const Value* data = json::member(document, "data");
        if (!data || !readTopPlayers(*data, answer.players)) return false;
        // "me" may be missing or empty: the own row then stays as it was.
        const Value* me = json::member(document, "me");
        if (me && !(me->IsArray() && me->Empty())) {
            MTop own;
            if (!readTopRow(*me, true, own)) return false;
            answer.me = std::move(own);
        }
        return true;
    });
}

std::optional<MPurchaseRequestAnswer> parsePurchaseRequestAnswer(std::string_view body) {
    return parseAnswer<MPurchaseRequestAnswer>(
        body, [](const rapidjson::Document& document, MPurchaseRequestAnswer& answer) {
            // An empty id could never be confirmed: "" means "no purchase pending".
            return json::readString(document, "id", answer.id) && !answer.id.empty();
        });
}

std::optional<MPurchaseConfirmAnswer> parsePurchaseConfirmAnswer(std::string_view body) {
    return parseAnswer<MPurchaseConfirmAnswer>(
        body, [](const rapidjson::Document& document, MPurchaseConfirmAnswer& answer) {
            return json::readInt(document, "money", answer.money);
        });
}
