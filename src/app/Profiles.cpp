/*
 * Gives each running game a data folder of its own and lets later games find the first one's
 * server. A FolderClaim holds an exclusive file lock for as long as it lives, and publish writes
 * the server's addresses beside that lock. claimProfile tries the main folder first; when it is
 * taken, it reads the published addresses and moves on to numbered subfolders. The lock decides
 * who owns a folder, not the existence of the lock file, which stays behind.
 */
#include "app/Profiles.h"

#include "app/StartupChecks.h"
#include "common/net/JsonText.h"
#include "engine/platform/SafeFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <rapidjson/document.h>
#include <sys/file.h>
#include <unistd.h>

namespace oremarsh {

namespace {
constexpr mode_t kPrivateFileMode = 0600;
constexpr int kMostProfiles = 16;          // player-2 to player-16: more games at once is a mistake
constexpr std::size_t kMostServerFileBytes = 1024;
constexpr int kMostPort = 65535;

// HasMember comes first because RapidJSON's operator[] asserts on a missing member. Port 0 is
// refused and 65535 is the highest accepted.
bool isPort(const rapidjson::Value& object, const char* key) {
    return object.HasMember(key) && object[key].IsInt() && object[key].GetInt() > 0 &&
           object[key].GetInt() <= kMostPort;
}
} // namespace

std::string ServerAddresses::apiUrl() const {
    return "http://" + host + ":" + std::to_string(webPort);
}

std::optional<FolderClaim> FolderClaim::claim(const std::filesystem::path& folder) {
    // Close-on-exec: the local server started later must not inherit the lock and keep it after a crash.
    const int descriptor = ::open((folder / kLockFile).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, kPrivateFileMode);
    if (descriptor < 0) return std::nullopt;
    // LOCK_NB makes a taken folder fail at once instead of waiting for the other game to quit.
    if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        ::close(descriptor);
        return std::nullopt;
    }
    return FolderClaim(folder, descriptor);
}

// The source is left with descriptor -1, so its destructor neither deletes the address file nor
// releases the lock the new object now holds.
FolderClaim::FolderClaim(FolderClaim&& other) noexcept
    : folder_(std::move(other.folder_)), descriptor_(other.descriptor_), published_(other.published_) {
    other.descriptor_ = -1;
    other.published_ = false;
}

FolderClaim::~FolderClaim() {
    if (descriptor_ < 0) return;
    // The file goes while the lock is still held; after the release, the next owner's freshly
    // published file could be the one deleted.
    if (published_) {
        std::error_code ignored;
        std::filesystem::remove(folder_ / kServerFile, ignored);
    }
    ::close(descriptor_); // lets the lock go
}

bool FolderClaim::publish(const ServerAddresses& server) {
    std::string text = "{\"host\":";
    appendJsonString(text, server.host);
    text += ",\"web\":" + std::to_string(server.webPort) + ",\"game\":" + std::to_string(server.gamePort) + "}\n";
    std::string error;
    published_ = engine::safe_file::replace(folder_ / kServerFile, text, kPrivateFileMode, error);
    return published_;
}

std::optional<ServerAddresses> readServerAddresses(const std::filesystem::path& folder) {
    std::string text, error;
    if (engine::safe_file::readAll(folder / FolderClaim::kServerFile, kMostServerFileBytes, text, error) !=
        engine::safe_file::ReadStatus::Read)
        return std::nullopt;
    rapidjson::Document server;
    server.Parse(text.c_str(), text.size());
    // A file with a missing field, an empty host or a port out of range counts as no server at
    // all.
    if (!server.IsObject() || !server.HasMember("host") || !server["host"].IsString() ||
        server["host"].GetStringLength() == 0 || !isPort(server, "web") || !isPort(server, "game"))
        return std::nullopt;
    return ServerAddresses{server["host"].GetString(), server["web"].GetInt(), server["game"].GetInt()};
}

std::optional<Profile> claimProfile(const std::filesystem::path& dataDir, std::string& error) {
    if (auto first = FolderClaim::claim(dataDir)) {
        std::error_code ignored; // addresses a crashed game left: no game that comes later must find them
        std::filesystem::remove(dataDir / FolderClaim::kServerFile, ignored);
        return Profile{std::move(*first), "", std::nullopt};
    }
    // Read while the first game holds the folder: a file it left when it crashed is never seen here.
    const auto shared = readServerAddresses(dataDir);
    for (int number = 2; number <= kMostProfiles; ++number) {
        const std::string name = "player-" + std::to_string(number);
        const auto folder = dataDir / name;
        // The check runs before the claim, and its error ends the search instead of trying the
        // next number. On success it leaves error empty.
        if (error = checkDataFolder(folder); !error.empty()) return std::nullopt;
        if (auto claim = FolderClaim::claim(folder)) return Profile{std::move(*claim), name, shared};
    }
    // The main folder plus player-2 to player-16 makes 1 + 15 = 16 games.
    error = "the data folder '" + dataDir.string() + "' is in use by " + std::to_string(kMostProfiles) +
            " games already";
    return std::nullopt;
}

} // namespace oremarsh
