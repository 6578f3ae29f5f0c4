#include "core/host/DesktopHost.h"

#include "engine/director/Director.h"
#include "engine/platform/Trace.h"

#include <vector>

namespace {

// Posts itself once a frame (a closure posted while the queue runs waits for the next frame), then
// gives the answer: a frame timer without a sleeping thread.
void answerAfter(int frames, bool success, NativeHost::PurchaseSink sink) {
    engine::Director::getInstance().runOnMainThread([frames, success, sink = std::move(sink)] {
        if (frames > 1) return answerAfter(frames - 1, success, sink);
        engine::Trace::emit("host", {{"method", "onPurchase"}, {"success", success}});
        if (sink) sink(success);
    });
}

} // namespace

void DesktopHost::call(const HostMethod& method, std::span<const std::string> args) {
    std::vector<engine::TraceField> fields{{"method", method.name}};
    for (std::size_t i = 0; i < args.size() && i < method.argCount(); ++i)
        fields.emplace_back(std::string(method.argNames[i]), args[i]);
    engine::Trace::emit("host", fields);
    if (std::string_view(method.name) == host_methods::kShowPurchase.name)
        answerAfter(kStoreAnswerFrames, answer_ == StoreAnswer::Approve, purchaseSink());
}
