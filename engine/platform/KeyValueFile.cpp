#include "engine/platform/KeyValueFile.h"

#include "engine/platform/Diagnostics.h"
#include "engine/platform/SafeFile.h"

#include <charconv>
#include <optional>
#include <rapidjson/memorystream.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/reader.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <sys/stat.h>

namespace engine {

namespace {

constexpr std::string_view kAsideTag = "corrupt";
// A temporary file this old is a killed writer's: a live write takes milliseconds.
constexpr std::chrono::seconds kStaleTemporaryAge{60};

using CompactWriter = rapidjson::Writer<rapidjson::StringBuffer>;

// Builds Contents from the parser's events. Depth 0 is outside the root, 1 inside the root object
// (where members are read), 2 and more inside a member of another kind, whose events are copied to
// `foreign_` as text. Every handler returns false to stop the parse: the file is then not a store file.
class ContentsReader {
public:
    explicit ContentsReader(KeyValueFile::Contents& out) : out_(out) {}

    bool Null() { return scalar([](CompactWriter& w) { return w.Null(); }); }
    bool Bool(bool b) { return typed(b, [b](CompactWriter& w) { return w.Bool(b); }); }
    // Numbers come as their text (the parser is asked for it): an integer within 32 bits is a value;
    // any other number is kept digit for digit, never rounded through a double.
    bool RawNumber(const char* text, rapidjson::SizeType length, bool) {
        std::int32_t integer = 0;
        const auto [end, error] = std::from_chars(text, text + length, integer);
        if (depth_ == 1 && error == std::errc() && end == text + length) return store(integer), true;
        return scalar([=](CompactWriter& w) { return w.RawValue(text, length, rapidjson::kNumberType); });
    }
    // Never called: the parser hands every number over as text.
    bool Int(int) { return false; }
    bool Uint(unsigned) { return false; }
    bool Int64(std::int64_t) { return false; }
    bool Uint64(std::uint64_t) { return false; }
    bool Double(double) { return false; }
    bool String(const char* text, rapidjson::SizeType length, bool) {
        return typed(std::string(text, length),
                     [=](CompactWriter& w) { return w.String(text, length); });
    }
    bool Key(const char* text, rapidjson::SizeType length, bool) {
        if (depth_ == 1) return key_.assign(text, length), true;
        return writer_->Key(text, length);
    }
    bool StartObject() {
        if (depth_ == 0) return depth_ = 1, true;
        return open([](CompactWriter& w) { return w.StartObject(); });
    }
    bool EndObject(rapidjson::SizeType) {
        if (depth_ == 1) return depth_ = 0, true;
        return close([](CompactWriter& w) { return w.EndObject(); });
    }
    bool StartArray() { return open([](CompactWriter& w) { return w.StartArray(); }); }
    bool EndArray(rapidjson::SizeType) { return close([](CompactWriter& w) { return w.EndArray(); }); }

private:
    // A value of one of the stored types: kept typed as a member, copied inside a foreign one.
    template <typename Write> bool typed(StoredValue value, Write write) {
        if (depth_ != 1) return scalar(write);
        store(std::move(value));
        return true;
    }
    template <typename Write> bool scalar(Write write) {
        if (depth_ == 0) return false; // the root must be an object
        if (depth_ == 1) beginForeign();
        if (!write(*writer_)) return false;
        if (depth_ == 1) endForeign();
        return true;
    }
    template <typename Write> bool open(Write write) {
        if (depth_ == 0) return false;
        if (depth_ >= KeyValueFile::kMaxNesting) return false;
        if (depth_ == 1) beginForeign();
        ++depth_;
        return write(*writer_);
    }
    template <typename Write> bool close(Write write) {
        if (!write(*writer_)) return false;
        if (--depth_ == 1) endForeign();
        return true;
    }

    void beginForeign() {
        buffer_.Clear();
        writer_.emplace(buffer_);
    }
    void endForeign() {
        out_.values.erase(key_); // a repeated key: the last one counts
        out_.foreign.insert_or_assign(key_, std::string(buffer_.GetString(), buffer_.GetSize()));
    }
    void store(StoredValue value) {
        out_.foreign.erase(key_);
        out_.values.insert_or_assign(key_, std::move(value));
    }

    KeyValueFile::Contents& out_;
    int depth_ = 0;
    std::string key_;
    rapidjson::StringBuffer buffer_;
    std::optional<CompactWriter> writer_;
};

template <typename Writer> void writeValue(Writer& writer, const StoredValue& value) {
    if (const auto* b = std::get_if<bool>(&value)) {
        writer.Bool(*b);
    } else if (const auto* i = std::get_if<std::int32_t>(&value)) {
        writer.Int(*i);
    } else {
        const auto& s = std::get<std::string>(value);
        writer.String(s.data(), static_cast<rapidjson::SizeType>(s.size()));
    }
}

} // namespace

bool KeyValueFile::parse(std::string_view text, Contents& out) {
    out = {};
    rapidjson::MemoryStream stream(text.data(), text.size());
    ContentsReader handler(out);
    rapidjson::Reader reader;
    // Iterative: the parser keeps its levels on the heap, never on the call stack.
    constexpr unsigned kFlags = rapidjson::kParseIterativeFlag | rapidjson::kParseNumbersAsStringsFlag;
    if (reader.Parse<kFlags>(stream, handler).IsError()) return false;
    // The parser treats a NUL byte as the end of the text; anything after the root is garbage.
    return stream.Tell() == text.size();
}

std::string KeyValueFile::serialize(const Contents& contents) {
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
    writer.SetIndent(' ', 2);
    writer.StartObject();
    // Both maps are sorted; merging them keeps the file in key order, whatever the kind.
    auto value = contents.values.begin();
    auto foreign = contents.foreign.begin();
    while (value != contents.values.end() || foreign != contents.foreign.end()) {
        const bool takeValue = foreign == contents.foreign.end() ||
                               (value != contents.values.end() && value->first < foreign->first);
        const std::string& key = takeValue ? value->first : foreign->first;
        writer.Key(key.data(), static_cast<rapidjson::SizeType>(key.size()));
        if (takeValue) {
            writeValue(writer, (value++)->second);
        } else {
            const std::string& raw = (foreign++)->second;
            writer.RawValue(raw.data(), raw.size(), rapidjson::kObjectType);
        }
    }
    writer.EndObject();
    std::string text(buffer.GetString(), buffer.GetSize());
    text += '\n';
    return text;
}

KeyValueFile::KeyValueFile(std::filesystem::path path, mode_t fileMode, mode_t folderMode)
    : path_(std::move(path)), fileMode_(fileMode), folderMode_(folderMode), persistent_(true) {}

KeyValueFile::LoadResult KeyValueFile::load() {
    contents_ = {};
    lastError_.clear();
    keptAside_.clear();
    warnedUnsaved_ = false;
    persistent_ = !path_.empty();
    if (!persistent_) return LoadResult::Missing;
    safe_file::removeStaleTemporaries(path_, kStaleTemporaryAge);
    std::string text;
    switch (safe_file::readAll(path_, kMaxFileBytes, text, lastError_)) {
    case safe_file::ReadStatus::Missing:
        return LoadResult::Missing;
    case safe_file::ReadStatus::Failed:
        return keepAside();
    case safe_file::ReadStatus::Read:
        break;
    }
    if (!parse(text, contents_)) {
        contents_ = {};
        lastError_ = "not a JSON object of at most " + std::to_string(kMaxNesting) +
                     " levels: " + path_.string();
        return keepAside();
    }
    tightenMode();
    return LoadResult::Loaded;
}

KeyValueFile::LoadResult KeyValueFile::keepAside() {
    std::string moveError;
    keptAside_ = safe_file::moveAside(path_, kAsideTag, moveError);
    if (keptAside_.empty()) {
        lastError_ += "; " + moveError + " (changes are kept in memory only)";
        persistent_ = false;
        return LoadResult::Unavailable;
    }
    return LoadResult::KeptAside;
}

// A secret file found readable by others (copied in by hand, an old version) is closed at once.
void KeyValueFile::tightenMode() {
    struct stat info {};
    if (::stat(path_.c_str(), &info) == 0 && (info.st_mode & 07777) != fileMode_)
        ::chmod(path_.c_str(), fileMode_);
}

const StoredValue* KeyValueFile::find(std::string_view key) const {
    const auto it = contents_.values.find(key);
    return it == contents_.values.end() ? nullptr : &it->second;
}

void KeyValueFile::assign(std::string_view key, StoredValue value) {
    const auto foreign = contents_.foreign.find(key);
    if (foreign != contents_.foreign.end()) contents_.foreign.erase(foreign);
    contents_.values.insert_or_assign(std::string(key), std::move(value));
}

bool KeyValueFile::set(std::string_view key, StoredValue value) {
    assign(key, std::move(value));
    return save();
}

bool KeyValueFile::set(std::initializer_list<KeyedValue> group) {
    for (const auto& [key, value] : group)
        assign(key, value);
    return save();
}

bool KeyValueFile::remove(std::string_view key) {
    const auto it = contents_.values.find(key);
    if (it == contents_.values.end()) return true;
    contents_.values.erase(it);
    return save();
}

bool KeyValueFile::save() {
    if (!persistent_) return false;
    lastError_.clear();
    const bool saved = safe_file::makeDirectories(path_.parent_path(), folderMode_, lastError_) &&
                       safe_file::replace(path_, serialize(contents_), fileMode_, lastError_);
    // Once: a folder that became read-only or a full disk fails every later save the same way.
    if (!saved && !warnedUnsaved_) {
        warnedUnsaved_ = true;
        diagnostics::warning("not saved: " + lastError_ + "; the game goes on with what it has in memory");
    }
    return saved;
}

} // namespace engine
