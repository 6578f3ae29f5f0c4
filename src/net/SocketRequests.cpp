// The requests of SocketClient: one map each, keys and values in the order the server reads them.
#include "common/net/RequestTexts.h"
#include "net/SocketClient.h"

// Turns each player action into one ordered list of key/value pairs and sends it over the current
// connection. The public methods only choose the pairs; all of them go through sendRequest, which
// packs the list and passes the bytes to sendMessage. Nothing is queued or reported back, so a
// caller that must know whether a request can go out asks isConnected() first. sendMessage takes
// socketMutex, so no request may be made from a callback that runs with that mutex held.
void SocketClient::sendRequest(std::initializer_list<RequestPair> pairs) {
    const std::string body = packRequest(pairs);
    // The trace follows the write, after socketMutex is released, so requests from two threads may
    // be traced in another order than they were written.
    if (sendMessage(body)) {
        engine::Trace::emit("send", requestTraceFields(pairs));
    }
}

void SocketClient::login(const std::string& name, const std::string& signature) {
    sendRequest({RequestPair::text("o", kLoginMarker), RequestPair::text("u", name),
                 RequestPair::secret("s", signature)});
}

void SocketClient::resumeLogin(const std::string& name, const std::string& signature) {
    // The same three pairs as login(), in the same order, with the flag "k" added last.
    sendRequest({RequestPair::text("o", kLoginMarker), RequestPair::text("u", name),
                 RequestPair::secret("s", signature), RequestPair::flag("k", true)});
}

void SocketClient::ready() {
    sendRequest({RequestPair::code(RequestCode::Ready)});
}

void SocketClient::shopping() {
    sendRequest({RequestPair::code(RequestCode::Shopping)});
}

void SocketClient::shoppingDone(int bombs, bool strength, bool solution, bool clover) {
    const std::string text = shoppingText(bombs, strength, solution, clover);
    sendRequest({RequestPair::code(RequestCode::ShoppingDone), RequestPair::text("d", text)});
}

void SocketClient::purchase(int money) {
    sendRequest({RequestPair::code(RequestCode::Purchase), RequestPair::number("d", money)});
}

void SocketClient::leaveRoom() {
    sendRequest({RequestPair::code(RequestCode::LeaveRoom)});
}

void SocketClient::chat(const std::string& text) {
    // chat("hi") sends the Chat code first, then "d" with "hi"; an empty text is still sent.
    sendRequest({RequestPair::code(RequestCode::Chat), RequestPair::text("d", text)});
}

void SocketClient::ignoreTimeout(bool on) {
    // Both states are sent: false travels as an explicit flag, not as a missing "d".
    sendRequest({RequestPair::code(RequestCode::IgnoreTimeout), RequestPair::flag("d", on)});
}

void SocketClient::shoot(int angle, const std::vector<MCatchedObj>& objs) {
    const std::string text = shotText(angle, objs);
    sendRequest({RequestPair::code(RequestCode::Shoot), RequestPair::text("d", text)});
}

void SocketClient::pulled() {
    sendRequest({RequestPair::code(RequestCode::Pulled)});
}

void SocketClient::throwBomb() {
    sendRequest({RequestPair::code(RequestCode::ThrowBomb)});
}

void SocketClient::scanTNTs(const std::string& table) {
    sendRequest({RequestPair::code(RequestCode::ScanTNTs), RequestPair::text("d", table)});
}

void SocketClient::emotion(int n) {
    sendRequest({RequestPair::code(RequestCode::Emotion), RequestPair::number("d", n)});
}

void SocketClient::leaveGame(LeaveMode mode) {
    // The enumerator's numeric value goes on the wire, so renumbering LeaveMode changes what the
    // server receives.
    sendRequest({RequestPair::code(RequestCode::LeaveGame),
                 RequestPair::number("d", static_cast<std::int32_t>(mode))});
}

void SocketClient::requestLeftObjs() {
    sendRequest({RequestPair::code(RequestCode::RequestLeftObjs)});
}

void SocketClient::logOut() {
    sendRequest({RequestPair::code(RequestCode::LogOut)});
}

void SocketClient::createPrivateRoom() {
    sendRequest({RequestPair::code(RequestCode::CreatePrivateRoom)});
}

void SocketClient::joinPrivateRoom(const std::string& code) {
    sendRequest({RequestPair::code(RequestCode::JoinPrivateRoom), RequestPair::text("d", code)});
}
