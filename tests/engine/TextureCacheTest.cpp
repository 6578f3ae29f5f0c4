// The texture cache's background loader: every request answered once, on the main thread, in the
// queue step — missing and broken files included — and a path asked for twice decoded once.
//
// Most tests give the cache their own main-thread queue and play the main thread themselves:
// waitUntilIdle blocks until the loader has posted every answer, then one runPending() is "the
// posted-closure step of the next frame". The last test goes through the real director.

#include "engine/assets/TextureCache.h"

#include "engine/director/Director.h"
#include "engine/platform/MainThreadQueue.h"
#include "engine/render/Texture.h"
#include "tests/engine/PictureFiles.h"
#include "tests/support/HeadlessFixture.h"
#include "tests/support/TempDirectory.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace engine {
namespace {

using namespace std::chrono_literals;
constexpr auto kLoadLimit = 10s; // generous: the machine is shared, the pictures are tiny

// One answer as the callback saw it.
struct Answer {
    std::string request;
    // Null means the load failed. The pointer is not owned here, so it may be followed only while
    // the cache keeps the texture.
    Texture* texture = nullptr;
    // Recorded inside the callback, so a test can compare it with the thread that drains the
    // queue.
    std::thread::id thread;
};

// The cache is held by pointer so that a test can destroy it while its answers still wait in the
// queue.
class TextureCacheAsyncTest : public ::testing::Test {
protected:
    // The poster counts each closure before passing it on. It can run on the loader thread as well
    // as on the test's, which is why posts_ is atomic.
    TextureCacheAsyncTest()
        : cache_(std::make_unique<TextureCache>([this](std::function<void()> closure) {
              ++posts_;
              queue_.post(std::move(closure));
          })) {}

    std::string file(const std::string& name) const { return (folder_.path() / name).string(); }
    void picture(const std::string& name, int width, int height) {
        ASSERT_TRUE(testsupport::writeSolidPng(file(name), width, height, Color4B(10, 20, 30, 255)));
    }
    // The name is captured by value because the callback runs after this function has returned.
    // answers_ needs no lock, since callbacks run inside runPending on the test's own thread.
    void request(const std::string& name) {
        cache_->addImageAsync(file(name), [this, name](Texture* texture) {
            answers_.push_back({name, texture, std::this_thread::get_id()});
        });
    }
    // Lets the loader finish, then plays one main-thread step; returns how many closures it ran.
    std::size_t deliver() {
        // This is an EXPECT because an ASSERT cannot be used in a function that returns a value.
        // After a timeout the queue step still runs, and the test's own checks show what is
        // absent.
        EXPECT_TRUE(cache_->waitUntilIdle(kLoadLimit));
        return queue_.runPending();
    }
    // Finds the first answer only; a path requested twice has to be checked through answers_
    // directly. The result is empty when no answer came, so callers make sure of the answers
    // before using it.
    std::optional<Answer> answerFor(const std::string& name) const {
        for (const Answer& answer : answers_)
            if (answer.request == name) return answer;
        return std::nullopt;
    }

    // cache_ comes last so that it is destroyed first. Its destructor joins the loader, which may
    // still be posting to queue_ and counting in posts_ until then.
    testsupport::TempDirectory folder_;
    MainThreadQueue queue_;
    std::atomic<int> posts_{0};
    std::vector<Answer> answers_;
    std::unique_ptr<TextureCache> cache_;
};

// Requests that fail stand between ones that succeed, so an error that stopped the loader or upset
// the order would show in the answers after it.
TEST_F(TextureCacheAsyncTest, EveryRequestIsAnsweredOnTheMainThreadInTheQueueStep) {
    picture("a.png", 4, 3);
    picture("b.png", 5, 2);
    picture("c.png", 1, 1);
    testsupport::writeText(file("not-a-picture.png"), "this is text, not a PNG");
    const std::vector<std::string> requests = {"a.png", "missing.png", "b.png", "not-a-picture.png", "c.png"};
    for (const std::string& name : requests)
        request(name);

    EXPECT_TRUE(cache_->waitUntilIdle(kLoadLimit));
    EXPECT_TRUE(answers_.empty()) << "answers wait for the main thread's queue step";
    queue_.runPending();

    // The count must end the test on a mismatch, because the loop below indexes answers_ by
    // request.
    ASSERT_EQ(answers_.size(), requests.size());
    for (std::size_t i = 0; i < requests.size(); ++i) {
        EXPECT_EQ(answers_[i].request, requests[i]) << "distinct paths answer in request order";
        EXPECT_EQ(answers_[i].thread, std::this_thread::get_id()) << requests[i];
    }
    EXPECT_EQ(answerFor("missing.png")->texture, nullptr);
    EXPECT_EQ(answerFor("not-a-picture.png")->texture, nullptr);
    ASSERT_NE(answerFor("b.png")->texture, nullptr);
    EXPECT_EQ(answerFor("b.png")->texture->getPixelsWide(), 5);
    EXPECT_EQ(answerFor("b.png")->texture->getPixelsHigh(), 2);
    // Column 4, row 1 is the last pixel of the 5 x 2 picture, so a decode that stopped short would
    // be noticed here.
    EXPECT_EQ(answerFor("b.png")->texture->getPixel(4, 1), Color4B(10, 20, 30, 255));
    EXPECT_EQ(cache_->getTextureForKey(file("a.png")), answerFor("a.png")->texture);
    EXPECT_EQ(cache_->getTextureForKey(file("missing.png")), nullptr) << "failures are not cached";
}

// One posted closure carries the result to every callback waiting for its path. Two posts
// therefore answer five requests, three for the sheet and two for the missing file, and the
// answers come grouped by path.
TEST_F(TextureCacheAsyncTest, RequestsForAPathBeingDecodedShareOneDecode) {
    picture("sheet.png", 8, 8);
    for (int i = 0; i < 3; ++i)
        request("sheet.png");
    request("missing.png");
    request("missing.png");

    deliver();

    EXPECT_EQ(posts_, 2) << "one decode per distinct path";
    ASSERT_EQ(answers_.size(), 5u);
    EXPECT_NE(answers_[0].texture, nullptr);
    for (int i = 1; i < 3; ++i)
        EXPECT_EQ(answers_[i].texture, answers_[0].texture);
    EXPECT_EQ(answers_[3].texture, nullptr);
    EXPECT_EQ(answers_[4].texture, nullptr);
}

// addImage decodes within the call and leaves the picture in the cache. The later request needs no
// loader, so its closure is already queued when addImageAsync returns, and the test can run the
// queue without waiting first.
TEST_F(TextureCacheAsyncTest, ACachedPictureIsStillAnsweredThroughTheQueue) {
    picture("logo.png", 2, 2);
    Texture* loaded = cache_->addImage(file("logo.png"));
    ASSERT_NE(loaded, nullptr);

    request("logo.png");
    EXPECT_TRUE(answers_.empty()) << "never answered inside the call";
    EXPECT_EQ(queue_.runPending(), 1u);
    ASSERT_EQ(answers_.size(), 1u);
    EXPECT_EQ(answers_[0].texture, loaded);
}

// A null answer must leave nothing behind for the path. If the failure were remembered, the second
// request would get null although the file now exists.
TEST_F(TextureCacheAsyncTest, AFailedLoadIsTriedAgainWhenTheFileAppears) {
    request("late.png");
    deliver();
    ASSERT_EQ(answers_.size(), 1u);
    EXPECT_EQ(answers_[0].texture, nullptr);

    picture("late.png", 3, 3);
    request("late.png");
    deliver();
    ASSERT_EQ(answers_.size(), 2u);
    EXPECT_NE(answers_[1].texture, nullptr);
}

// A damaged picture among the assets is left out with one line that names it, whatever is wrong.
TEST_F(TextureCacheAsyncTest, ADamagedPictureIsOneWarningLineNamingTheFile) {
    ASSERT_TRUE(testsupport::writePng(file("cut.png"), 64, 64, [](int x, int y) {
        return Color4B(static_cast<std::uint8_t>(x * 4), static_cast<std::uint8_t>(y * 4), 7, 255);
    }));
    // Half the file still has a valid PNG start, so this picture fails in the middle of decoding,
    // while the text file fails at its first bytes. Both kinds of failure must give the same form
    // of warning.
    std::filesystem::resize_file(file("cut.png"), std::filesystem::file_size(file("cut.png")) / 2);
    testsupport::writeText(file("text.png"), "not a picture");
    // Capturing starts before the first request because the loader may print from its own thread
    // at once. It ends after deliver, when both loads have finished.
    testing::internal::CaptureStderr();
    request("cut.png");
    request("text.png");
    deliver();
    const std::string warnings = testing::internal::GetCapturedStderr();

    ASSERT_EQ(answers_.size(), 2u);
    EXPECT_EQ(answers_[0].texture, nullptr);
    EXPECT_EQ(answers_[1].texture, nullptr);
    // Counting line ends also catches extra output, such as a message printed by the image decoder
    // itself.
    EXPECT_EQ(std::count(warnings.begin(), warnings.end(), '\n'), 2) << warnings;
    for (const char* name : {"cut.png", "text.png"})
        EXPECT_NE(warnings.find(": warning: picture not loaded: " + file(name) + ": "), std::string::npos)
            << warnings;
}

TEST_F(TextureCacheAsyncTest, ACallbackMayAskForTheSamePathAgain) {
    picture("again.png", 2, 2);
    Texture* second = nullptr;
    // A separate flag is needed because a null texture could mean either that the callback never
    // ran or that the load failed.
    bool secondRan = false;
    cache_->addImageAsync(file("again.png"), [&](Texture*) {
        cache_->addImageAsync(file("again.png"), [&](Texture* texture) {
            secondRan = true;
            second = texture;
        });
    });
    deliver();
    EXPECT_FALSE(secondRan) << "asked during the queue step, so answered in the next one";
    // There is no wait here: the picture was cached by the time the outer callback ran, so the
    // inner request queued its answer at once.
    queue_.runPending();
    EXPECT_TRUE(secondRan);
    EXPECT_EQ(second, cache_->getTextureForKey(file("again.png")));
}

// How many of the six pictures are decoded before the stop depends on timing. The test therefore
// checks only the number of answers and not their textures.
TEST_F(TextureCacheAsyncTest, StoppingTheLoaderStillAnswersEveryRequestAndALaterRequestRestartsIt) {
    for (int i = 0; i < 6; ++i) {
        picture("p" + std::to_string(i) + ".png", 16, 16);
        request("p" + std::to_string(i) + ".png");
    }
    // Stopping without waiting first is the point, as some requests may still be in line. Their
    // answers must be in the queue when this call returns, because only one queue step follows.
    cache_->stopLoader();
    queue_.runPending();
    EXPECT_EQ(answers_.size(), 6u) << "decoded or abandoned, each request hears back";

    answers_.clear();
    picture("after.png", 2, 2);
    request("after.png");
    deliver();
    ASSERT_EQ(answers_.size(), 1u);
    EXPECT_NE(answers_[0].texture, nullptr);
}

// Waiting first makes sure the answer is in the queue when it is cleared. If the cache still took
// the path as being decoded, the next request would join a load whose answer is gone and never
// hear back.
TEST_F(TextureCacheAsyncTest, AnAnswerDroppedByTheQueueDoesNotBlockTheNextRequest) {
    picture("reset.png", 2, 2);
    request("reset.png");
    ASSERT_TRUE(cache_->waitUntilIdle(kLoadLimit));
    queue_.clear(); // what a test reset does to the director's queue

    request("reset.png");
    deliver();
    ASSERT_EQ(answers_.size(), 1u) << "the second request decodes again rather than wait forever";
    EXPECT_NE(answers_[0].texture, nullptr);
}

// Both closures still run, as the count of 2 shows, but they must notice that the cache no longer
// exists and call no callback.
TEST_F(TextureCacheAsyncTest, AnswersArrivingAfterTheCacheIsGoneAreDropped) {
    picture("orphan.png", 2, 2);
    request("orphan.png");
    request("missing.png");
    ASSERT_TRUE(cache_->waitUntilIdle(kLoadLimit));
    cache_.reset(); // joins the loader; its two answers are still in the queue
    EXPECT_EQ(queue_.runPending(), 2u);
    EXPECT_TRUE(answers_.empty());
}

// Through the real director: the answer runs in a frame's posted-closure step.
class TextureCacheAsyncDirectorTest : public testsupport::HeadlessFixture {};

// Waiting for the loader runs no frame, so the list stays empty until step() plays one. The
// callbacks write to a local vector by reference, so that step has to happen before the test
// returns.
TEST_F(TextureCacheAsyncDirectorTest, TheDirectorsCacheAnswersInAFrame) {
    testsupport::TempDirectory folder;
    const std::string path = (folder.path() / "frame.png").string();
    ASSERT_TRUE(testsupport::writeSolidPng(path, 3, 2, Color4B(1, 2, 3, 255)));
    TextureCache& cache = director().getTextureCache();

    std::vector<Texture*> answers;
    cache.addImageAsync(path, [&](Texture* texture) { answers.push_back(texture); });
    cache.addImageAsync((folder.path() / "missing.png").string(),
                        [&](Texture* texture) { answers.push_back(texture); });
    ASSERT_TRUE(cache.waitUntilIdle(kLoadLimit));
    EXPECT_TRUE(answers.empty());
    step();
    ASSERT_EQ(answers.size(), 2u);
    ASSERT_NE(answers[0], nullptr);
    EXPECT_EQ(answers[0]->getContentSize(), Size(3, 2));
    EXPECT_EQ(answers[1], nullptr);
}

} // namespace
} // namespace engine
