#pragma once
// Profiles: more than one game on one machine with one data folder. The first game to start claims the
// data folder; a game started while it runs takes a profile of its own, a folder beside the first's
// settings inside it ("player-2", then "player-3", ...), and uses the first game's local server, whose
// addresses the first game writes into the data folder while it runs.
//
// A claim is an advisory lock (flock) on "game.lock" in the folder, held as long as the process runs:
// the kernel lets it go when the process ends in any way, a crash included. So the addresses file of
// a game that crashed is never trusted: it is read only while the folder's lock is held by a running
// game, and the next game to claim the folder writes its own over it.
//
// Main thread, at start-up, before the first frame.

#include <filesystem>
#include <optional>
#include <string>

namespace oremarsh {

// Where a running game's local server listens.
struct ServerAddresses {
    std::string host; // the address both ports listen on
    int webPort = 0;
    int gamePort = 0;
    // The web API's base address.
    std::string apiUrl() const;
};

// One data folder (or profile folder) claimed by this process until it ends or the claim is destroyed.
class FolderClaim {
public:
    static constexpr const char* kLockFile = "game.lock";
    static constexpr const char* kServerFile = "local-server.json";

    // The claim of `folder`, or nothing when another running process holds it.
    static std::optional<FolderClaim> claim(const std::filesystem::path& folder);
    FolderClaim(FolderClaim&& other) noexcept;
    FolderClaim& operator=(FolderClaim&&) = delete;
    FolderClaim(const FolderClaim&) = delete;
    ~FolderClaim();

    const std::filesystem::path& folder() const { return folder_; }
    // Writes the local server's addresses for a game that starts later (replaced whole, never seen
    // half written); false when the file cannot be written. Removed again with the claim.
    bool publish(const ServerAddresses& server);

private:
    FolderClaim(std::filesystem::path folder, int descriptor) : folder_(std::move(folder)), descriptor_(descriptor) {}

    std::filesystem::path folder_;
    int descriptor_ = -1;
    bool published_ = false;
};

// The folder a game runs in: the data folder itself, or a profile inside it when another game holds it.
struct Profile {
    FolderClaim claim;
    std::string name;                      // "" for the data folder itself, else "player-N"
    std::optional<ServerAddresses> shared; // the running first game's local server, when it has one
};

// Claims `dataDir`, or else the first free profile folder inside it (made when missing), and reads the
// first game's server addresses for a profile. Nothing, with `error` set, when no profile could be had.
std::optional<Profile> claimProfile(const std::filesystem::path& dataDir, std::string& error);

// The addresses a running game wrote into `folder`; nothing when there are none or they do not read.
std::optional<ServerAddresses> readServerAddresses(const std::filesystem::path& folder);

} // namespace oremarsh
