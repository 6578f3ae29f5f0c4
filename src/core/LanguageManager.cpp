#include "core/LanguageManager.h"

#include "engine/assets/FileUtils.h"

#include <rapidjson/document.h>

int LanguageManager::_lang = 0;

struct LanguageManager::Table {
    rapidjson::Document document;
};

LanguageManager& LanguageManager::getInstance() {
    static LanguageManager instance;
    return instance;
}

LanguageManager::LanguageManager() : table_(std::make_unique<Table>()) {
    reload();
}
LanguageManager::~LanguageManager() = default;

std::string LanguageManager::getString(const std::string& key) {
    return getInstance().lookup(key);
}

std::string LanguageManager::tableFileFor(int lang) {
    switch (lang) {
    case 1:
        return "vi.json";
    case 2:
        return "ja.json";
    default:
        return "en.json";
    }
}

void LanguageManager::reload() {
    table_->document.SetObject();
    auto text = engine::FileUtils::getInstance().getStringFromFile("languages/" + tableFileFor(_lang));
    if (!text) return;
    rapidjson::Document parsed;
    parsed.Parse(text->c_str(), text->size());
    if (!parsed.HasParseError() && parsed.IsObject()) table_->document.Swap(parsed);
}

std::string LanguageManager::lookup(const std::string& key) const {
    const auto& root = table_->document;
    for (auto member = root.MemberBegin(); member != root.MemberEnd(); ++member) {
        const auto& name = member->name;
        if (name.GetStringLength() == key.size() &&
            key.compare(0, key.size(), name.GetString(), key.size()) == 0)
            return member->value.IsString()
                       ? std::string(member->value.GetString(), member->value.GetStringLength())
                       : key;
    }
    return key;
}
