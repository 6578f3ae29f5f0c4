#include "engine/platform/KeyValueFile.h"

#include "engine/platform/SafeFile.h"

#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <sys/stat.h>

namespace engine {

namespace {

constexpr std::string_view kAsideTag = "corrupt";

std::string keyOf(const rapidjson::Value& name) {
    return {name.GetString(), name.GetStringLength()};
}

std::string jsonText(const rapidjson::Value& value) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    return {buffer.GetString(), buffer.GetSize()};
}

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

KeyValueFile::KeyValueFile(std::filesystem::path path, mode_t fileMode, mode_t folderMode)
    : path_(std::move(path)), fileMode_(fileMode), folderMode_(folderMode), persistent_(true) {}

KeyValueFile::LoadResult KeyValueFile::load() {
    values_.clear();
    foreign_.clear();
    lastError_.clear();
    keptAside_.clear();
    persistent_ = !path_.empty();
    if (!persistent_) return LoadResult::Missing;
    std::string text;
    switch (safe_file::readAll(path_, kMaxFileBytes, text, lastError_)) {
    case safe_file::ReadStatus::Missing:
        return LoadResult::Missing;
    case safe_file::ReadStatus::Failed:
        return keepAside();
    case safe_file::ReadStatus::Read:
        break;
    }
    if (!parse(text)) {
        lastError_ = "not a JSON object: " + path_.string();
        return keepAside();
    }
    tightenMode();
    return LoadResult::Loaded;
}

bool KeyValueFile::parse(const std::string& text) {
    rapidjson::Document document;
    document.Parse(text.data(), text.size());
    if (document.HasParseError() || !document.IsObject()) return false;
    // Indexing instead of iterator comparison: rapidjson's iterator operators trip clang's C++20 checks.
    const auto members = document.MemberBegin();
    for (rapidjson::SizeType i = 0; i < document.MemberCount(); ++i) {
        const auto& member = members[i];
        std::string key = keyOf(member.name);
        const rapidjson::Value& value = member.value;
        values_.erase(key); // a repeated key: the last one counts
        foreign_.erase(key);
        if (value.IsBool()) {
            values_.emplace(std::move(key), value.GetBool());
        } else if (value.IsInt()) {
            values_.emplace(std::move(key), std::int32_t{value.GetInt()});
        } else if (value.IsString()) {
            values_.emplace(std::move(key), std::string(value.GetString(), value.GetStringLength()));
        } else {
            foreign_.emplace(std::move(key), jsonText(value));
        }
    }
    return true;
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
    const auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
}

bool KeyValueFile::set(std::string_view key, StoredValue value) {
    const auto foreign = foreign_.find(key);
    if (foreign != foreign_.end()) foreign_.erase(foreign);
    values_.insert_or_assign(std::string(key), std::move(value));
    return save();
}

bool KeyValueFile::remove(std::string_view key) {
    const auto it = values_.find(key);
    if (it == values_.end()) return true;
    values_.erase(it);
    return save();
}

std::string KeyValueFile::serialize() const {
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
    writer.SetIndent(' ', 2);
    writer.StartObject();
    // Both maps are sorted; merging them keeps the file in key order, whatever the kind.
    auto value = values_.begin();
    auto foreign = foreign_.begin();
    while (value != values_.end() || foreign != foreign_.end()) {
        const bool takeValue =
            foreign == foreign_.end() || (value != values_.end() && value->first < foreign->first);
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

bool KeyValueFile::save() {
    if (!persistent_) return false;
    lastError_.clear();
    return safe_file::makeDirectories(path_.parent_path(), folderMode_, lastError_) &&
           safe_file::replace(path_, serialize(), fileMode_, lastError_);
}

} // namespace engine
