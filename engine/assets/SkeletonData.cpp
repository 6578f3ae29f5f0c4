/*
 * Loads a frame-by-frame figure from two text files: an atlas that names rectangles on a sheet
 * picture, and a JSON file with the figure's size, anchor and animations. The order is atlas,
 * texture, JSON, because each frame's image name is looked up in the atlas and its rectangle is
 * checked against the texture's size. Frames copy their rectangles, so the atlas is not needed
 * once loading ends. Helpers report a fault as text, load puts the file's path before it, and a
 * figure is returned only when every step passed.
 */
#include "engine/assets/SkeletonData.h"

#include "engine/assets/FileUtils.h"
#include "engine/assets/TextureCache.h"
#include "engine/director/Director.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <rapidjson/document.h>
#include <sstream>

namespace engine {

struct SkeletonData::Atlas {
    std::string image;
    std::map<std::string, Rect> regions; // sheet pixels
};

namespace {

using Atlas = SkeletonData::Atlas;

// Carriage returns are stripped too, so files with Windows line ends parse alike. For "  a b\r"
// the first kept index is 2 and the last is 4, giving the 3 characters "a b".
std::string trimmed(const std::string& line) {
    const auto first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    return line.substr(first, line.find_last_not_of(" \t\r") - first + 1);
}

std::optional<int> parseInt(const std::string& token) {
    int value = 0;
    const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), value);
    // from_chars stops at the first character it cannot use, so the end is checked as well: "12px"
    // would otherwise pass as 12. Empty or overflowing text gives no value.
    if (ec != std::errc() || end != token.data() + token.size()) return std::nullopt;
    return value;
}

// "name x y w h"; the name is everything before the four numbers.
bool parseRegion(const std::string& line, Atlas& atlas) {
    std::istringstream words(line);
    std::vector<std::string> tokens;
    for (std::string word; words >> word;)
        tokens.push_back(word);
    if (tokens.size() < 5) return false;
    int numbers[4];
    // Numbers are counted from the end because the name may hold spaces: "left arm 0 0 10 20" has
    // six tokens, so the numbers start at index 2.
    for (std::size_t i = 0; i < 4; ++i) {
        const auto value = parseInt(tokens[tokens.size() - 4 + i]);
        if (!value) return false;
        numbers[i] = *value;
    }
    if (numbers[0] < 0 || numbers[1] < 0 || numbers[2] <= 0 || numbers[3] <= 0) return false;
    std::string name = tokens[0];
    // The name is rejoined with single spaces, so a run of spaces or tabs inside it becomes one,
    // and the JSON has to spell the image that way.
    for (std::size_t i = 1; i + 4 < tokens.size(); ++i)
        name += " " + tokens[i];
    // A name given twice keeps the later rectangle.
    atlas.regions[name] = Rect(float(numbers[0]), float(numbers[1]), float(numbers[2]), float(numbers[3]));
    return true;
}

std::optional<Atlas> parseAtlas(const std::string& text, std::string& fault) {
    Atlas atlas;
    std::istringstream lines(text);
    int number = 0;
    for (std::string raw; std::getline(lines, raw);) {
        // Counted before blank and comment lines are skipped, so a fault gives the line's real
        // place in the file.
        ++number;
        const std::string line = trimmed(raw);
        if (line.empty() || line[0] == '#') continue;
        // The first line that is neither blank nor a comment is the image; each such line after it
        // has to be a region.
        if (atlas.image.empty()) {
            atlas.image = line;
            continue;
        }
        if (!parseRegion(line, atlas)) {
            fault = "line " + std::to_string(number) + " is not \"name x y w h\"";
            return std::nullopt;
        }
    }
    if (atlas.image.empty()) fault = "no image line";
    if (atlas.image.empty()) return std::nullopt;
    return atlas;
}

bool isPositive(const rapidjson::Value& value) {
    return value.IsNumber() && std::isfinite(value.GetDouble()) && value.GetDouble() > 0;
}

// One animation's frames; returns the fault, empty when there is none.
std::string readAnimation(const std::string& name, const rapidjson::Value& steps, const Atlas& atlas,
                          Rect sheet, SkeletonData::Animation& out) {
    if (!steps.IsArray() || steps.Empty()) return "animation \"" + name + "\" has no frames";
    for (rapidjson::SizeType i = 0; i < steps.Size(); ++i) {
        const rapidjson::Value& step = steps[i];
        if (!step.IsObject() || !step.HasMember("image") || !step["image"].IsString() ||
            !step.HasMember("duration") || !isPositive(step["duration"]))
            return "a frame of \"" + name + "\" needs an image and a positive duration";
        const std::string image = step["image"].GetString();
        const auto region = atlas.regions.find(image);
        if (region == atlas.regions.end()) return "image \"" + image + "\" is not in the atlas";
        const Rect& r = region->second;
        // Ending exactly on the edge is allowed: on a sheet 256 wide, x 192 with width 64 reaches
        // 256 and passes. Left and top need no test, since parseRegion refuses negative positions.
        if (r.maxX() > sheet.maxX() || r.maxY() > sheet.maxY())
            return "image \"" + image + "\" lies outside the sheet " + atlas.image;
        out.frames.push_back(SkeletonData::Frame{r, step["duration"].GetFloat()});
        out.length += out.frames.back().duration;
    }
    return "";
}

} // namespace

RefPtr<SkeletonData> SkeletonData::load(const std::string& jsonPath, const std::string& atlasPath,
                                        std::string* error) {
    auto fail = [error](const std::string& file, const std::string& fault) -> RefPtr<SkeletonData> {
        if (error) *error = file + ": " + fault;
        return nullptr;
    };
    std::string readError;
    const FileUtils& files = FileUtils::getInstance();
    const auto atlasText = files.getStringFromFile(atlasPath, &readError);
    if (!atlasText) return fail(atlasPath, readError);
    std::string fault;
    const auto atlas = parseAtlas(*atlasText, fault);
    if (!atlas) return fail(atlasPath, fault);
    // The image line is relative to the atlas's own folder: "hero/body.atlas" naming "body.png"
    // gives "hero/body.png".
    const std::string imagePath = FileUtils::directoryOf(atlasPath) + atlas->image;
    RefPtr<SkeletonData> data = make<SkeletonData>();
    data->texture_ = Director::getInstance().getTextureCache().addImage(imagePath);
    if (!data->texture_) return fail(imagePath, "cannot be loaded as a picture");

    const auto jsonText = files.getStringFromFile(jsonPath, &readError);
    if (!jsonText) return fail(jsonPath, readError);
    fault = data->readFigure(*jsonText, *atlas);
    if (!fault.empty()) return fail(jsonPath, fault);
    return data;
}

// Members are filled in as they are checked, so a fault part way leaves the object half filled;
// load then returns null instead of handing it out. The texture must already be set, as its size
// bounds the frames.
std::string SkeletonData::readFigure(const std::string& text, const Atlas& atlas) {
    rapidjson::Document json;
    // Iterative: a deeply nested file cannot exhaust the stack.
    json.Parse<rapidjson::kParseIterativeFlag | rapidjson::kParseValidateEncodingFlag>(text.c_str(),
                                                                                       text.size());
    if (json.HasParseError() || !json.IsObject()) return "not a JSON object";
    if (!json.HasMember("width") || !json.HasMember("height") || !isPositive(json["width"]) ||
        !isPositive(json["height"]))
        return "width and height must be positive numbers";
    size_ = Size(json["width"].GetFloat(), json["height"].GetFloat());
    if (json.HasMember("anchor")) {
        const rapidjson::Value& a = json["anchor"];
        if (!a.IsArray() || a.Size() != 2 || !a[0].IsNumber() || !a[1].IsNumber())
            return "anchor must be two numbers";
        anchor_ = Vec2(a[0].GetFloat(), a[1].GetFloat());
    }
    if (!json.HasMember("animations") || !json["animations"].IsObject()) return "no animations object";
    const rapidjson::Value& animations = json["animations"];
    const Rect sheet(Vec2(), texture_->getContentSize());
    const auto entries = animations.MemberBegin();
    for (rapidjson::SizeType i = 0; i < animations.MemberCount(); ++i) {
        const std::string name = entries[i].name.GetString();
        Animation animation;
        animation.name = name;
        const std::string fault = readAnimation(name, entries[i].value, atlas, sheet, animation);
        if (!fault.empty()) return fault;
        // The const pointer is turned into an index to reach the writable element. The replacement
        // keeps the first one's place: "walk", "run", "walk" ends as walk, run, with the later
        // walk's frames.
        if (const Animation* same = findAnimation(name)) // a name given twice: the last one holds
            animations_[std::size_t(same - animations_.data())] = std::move(animation);
        else
            animations_.push_back(std::move(animation));
    }
    return "";
}

// The result points into animations_, so it holds only until that vector grows or is otherwise
// changed; an unknown name gives null.
const SkeletonData::Animation* SkeletonData::findAnimation(std::string_view name) const {
    for (const Animation& animation : animations_)
        if (animation.name == name) return &animation;
    return nullptr;
}

} // namespace engine
