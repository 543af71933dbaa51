/*
 * Keeps one colour as hue, saturation, value and alpha, and holds an area, two sliders, a hex
 * field and a preview in step with it. Awake paints the gradient textures, attaches listeners to
 * the parts and shows the starting colour. Input from a part updates hsv_ or alpha_ and goes
 * through Changed, which refreshes the parts with ShowColor and then raises onColorChanged. Each
 * part is optional: a reference that is not set is skipped.
 */
#include "engine/ui/ColorPicker.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/assets/PropertyReader.h"
#include "engine/core/CloneMap.h"
#include "engine/core/Node.h"
#include "engine/media/Texture.h"
#include "engine/ui/ColorArea.h"
#include "engine/ui/ColorHex.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Slider.h"

namespace engine {
namespace {

// The area's picture: hue across, saturation up, at full value (the shade over it darkens it).
constexpr int kAreaWidth = 96;
constexpr int kAreaHeight = 48;

// Splits the hue circle into six sectors. In each, one channel stays at v, one at p, and the third
// moves between them as q (falling) or t (rising). For (0.5, 1, 1), h is 3 and f is 0, so p = 0, q
// = 1 and sector 3 gives (0, 1, 1), cyan.
glm::vec3 RgbOf(glm::vec3 hsv) {
    // Taking off the floor wraps the hue, so 1 gives the same red as 0.
    const float h = (hsv.x - std::floor(hsv.x)) * 6, s = hsv.y, v = hsv.z;
    // A tiny negative hue can round to exactly 1 after the wrap, making h 6; the remainder brings
    // that back to sector 0.
    const int sector = static_cast<int>(h) % 6;
    const float f = h - std::floor(h);
    const float p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    switch (sector) {
        case 0:
            return {v, t, p};
        case 1:
            return {q, v, p};
        case 2:
            return {p, v, t};
        case 3:
            return {p, q, v};
        case 4:
            return {t, p, v};
        default:
            return {v, p, q};
    }
}

// A grey keeps the hue it had, and black its hue and saturation, so the area's handle does not jump.
glm::vec3 HsvOf(glm::vec3 rgb, glm::vec3 previous) {
    const float high = std::max({rgb.r, rgb.g, rgb.b});
    const float low = std::min({rgb.r, rgb.g, rgb.b});
    const float range = high - low;
    // These two early returns also keep zero out of the divisions by range and high below.
    if (high <= 0) return {previous.x, previous.y, 0};
    if (range <= 0) return {previous.x, 0, high};
    float hue;
    // high is a copy of one of the channels, so exact float comparison finds which one it is.
    if (high == rgb.r)
        hue = (rgb.g - rgb.b) / range;
    else if (high == rgb.g)
        hue = 2 + (rgb.b - rgb.r) / range;
    else
        hue = 4 + (rgb.r - rgb.g) / range;
    hue /= 6;
    // Reds that lean towards blue come out negative: (1, 0, 0.5) gives -0.5 / 6 = -0.083, which
    // becomes 0.917.
    if (hue < 0) hue += 1;
    return {hue, range / high, high};
}

std::shared_ptr<Texture> HueSaturationTexture() {
    std::vector<std::uint8_t> pixels;
    pixels.reserve(std::size_t{kAreaWidth} * kAreaHeight * 4);
    for (int y = 0; y < kAreaHeight; ++y) {
        // Rows run top-down: the top row is full saturation.
        const float saturation = 1 - static_cast<float>(y) / (kAreaHeight - 1);
        for (int x = 0; x < kAreaWidth; ++x) {
            // Dividing by the width less one puts hue 0 on the first column and hue 1 on the last,
            // so both ends of a row have the same colour.
            const glm::vec3 rgb = RgbOf({static_cast<float>(x) / (kAreaWidth - 1), saturation, 1});
            for (int channel = 0; channel < 3; ++channel)
                pixels.push_back(static_cast<std::uint8_t>(std::lround(rgb[channel] * 255)));
            pixels.push_back(255);
        }
    }
    return Texture::FromPixels(kAreaWidth, kAreaHeight, std::move(pixels));
}

// A ramp left to right, tinted by the track's colour: from black for the value, from clear for the alpha.
std::shared_ptr<Texture> RampTexture(bool alongAlpha) {
    constexpr int kWidth = 64;
    std::vector<std::uint8_t> pixels;
    pixels.reserve(std::size_t{kWidth} * 4);
    for (int x = 0; x < kWidth; ++x) {
        // Column 0 gives 0, column 32 gives 129.5, rounded to 130, and column 63 gives 255, so
        // both ends of the ramp are reached exactly.
        const auto level =
            static_cast<std::uint8_t>(std::lround(255.0f * static_cast<float>(x) / (kWidth - 1)));
        const std::uint8_t grey = alongAlpha ? 255 : level;
        // The alpha ramp is white with rising opacity; the value ramp is opaque with rising grey.
        pixels.insert(pixels.end(), {grey, grey, grey, alongAlpha ? level : std::uint8_t{255}});
    }
    return Texture::FromPixels(kWidth, 1, std::move(pixels));
}

}  // namespace

glm::vec4 ColorPicker::Color() const {
    return {RgbOf(hsv_), alpha_};
}

// Listeners are told even when the colour equals the current one, since nothing here compares the
// two.
void ColorPicker::SetColor(glm::vec4 colour) {
    TakeColor(colour);
    Changed(true);
}

void ColorPicker::SetColorWithoutNotify(glm::vec4 colour) {
    TakeColor(colour);
    ShowColor(true);
}

void ColorPicker::TakeColor(glm::vec4 colour) {
    colour = glm::clamp(colour, glm::vec4(0), glm::vec4(1));
    // The old hsv_ is passed in because RGB alone cannot tell the hue of a grey, or the hue and
    // saturation of black.
    hsv_ = HsvOf(glm::vec3(colour), hsv_);
    alpha_ = colour.a;
}

// The parts are refreshed before the event is raised, so a listener finds them already showing the
// new colour.
void ColorPicker::Changed(bool rewriteHex) {
    ShowColor(rewriteHex);
    onColorChanged.Invoke(Color());
}

// The part references must be set by now: textures and listeners are given only to the parts found
// here, and a part assigned later would get neither.
void ColorPicker::Awake() {
    PaintTracks();
    Listen();
    ShowColor(true);
}

void ColorPicker::PaintTracks() {
    if (RawImage* image = areaImage_.Get()) image->SetTexture(HueSaturationTexture());
    if (RawImage* track = valueTrack_.Get()) track->SetTexture(RampTexture(false));
    if (RawImage* track = alphaTrack_.Get()) track->SetTexture(RampTexture(true));
}

void ColorPicker::Listen() {
    // The listeners hold a Ref and test it before use instead of capturing this, so a part's event
    // does nothing once the picker is gone.
    Ref<ColorPicker> self(this);
    if (ColorArea* area = area_.Get()) {
        area->onValueChanged.AddListener([self](glm::vec2 picked) {
            if (!self) return;
            // Hue and saturation are stored directly, not by way of RGB, so a pick still moves
            // them at value 0, where the colour stays black.
            self->hsv_.x = picked.x;
            self->hsv_.y = picked.y;
            self->Changed(true);
        });
    }
    if (Slider* slider = valueSlider_.Get()) {
        slider->onValueChanged.AddListener([self](float value) {
            if (!self) return;
            self->hsv_.z = value;
            self->Changed(true);
        });
    }
    if (Slider* slider = alphaSlider_.Get()) {
        slider->onValueChanged.AddListener([self](float value) {
            if (!self) return;
            self->alpha_ = value;
            self->Changed(true);
        });
    }
    if (InputField* field = hexField_.Get()) {
        field->onValueChanged.AddListener([self](const std::string& text) {
            if (self) self->TypedHex(text);
        });
        // Text that is no colour is put back to the colour's own when the user leaves the field.
        field->onEndEdit.AddListener([self](const std::string&) {
            if (self) self->ShowColor(true);
        });
    }
}

// Only a whole colour is taken; the user may be halfway through typing one.
void ColorPicker::TypedHex(const std::string& text) {
    const std::optional<glm::vec4> colour = ColorHex::Parse(text);
    if (!colour) return;
    TakeColor(*colour);
    // The field is not rewritten here: typing "#ff0000" would otherwise turn into "#FF0000" under
    // the user's cursor.
    Changed(false);
}

// The area, sliders and hex field are set through their WithoutNotify calls, so showing a colour
// does not come back through the handlers of Listen and start another change.
void ColorPicker::ShowColor(bool rewriteHex) {
    const glm::vec4 colour = Color();
    if (ColorArea* area = area_.Get()) area->SetValueWithoutNotify({hsv_.x, hsv_.y});
    // The area's picture is drawn at full value, and black laid over it stands for the rest: value
    // 0.25 gives black at 0.75 opacity.
    if (Graphic* shade = valueShade_.Get()) shade->SetColor({0, 0, 0, 1 - hsv_.z});
    if (Slider* slider = valueSlider_.Get()) slider->SetValueWithoutNotify(hsv_.z);
    // The tint uses value 1, so the track shows the whole range the slider can reach and does not
    // darken as the slider moves.
    if (RawImage* track = valueTrack_.Get()) track->SetColor({RgbOf({hsv_.x, hsv_.y, 1}), 1});
    if (Slider* slider = alphaSlider_.Get()) slider->SetValueWithoutNotify(alpha_);
    // The tint is opaque because the texture itself carries the change from clear to solid.
    if (RawImage* track = alphaTrack_.Get()) track->SetColor({glm::vec3(colour), 1});
    if (Graphic* preview = preview_.Get()) preview->SetColor(colour);
    if (InputField* field = hexField_.Get(); field && rewriteHex)
        field->SetTextWithoutNotify(ColorHex::Format(colour));
}

void ColorPicker::RemapReferences(const CloneMap& map) {
    // Each part reference goes through the map, so a reference field added to the class needs a
    // line here as well as in ReadProperties.
    area_ = map.Remap(area_);
    areaImage_ = map.Remap(areaImage_);
    valueShade_ = map.Remap(valueShade_);
    valueSlider_ = map.Remap(valueSlider_);
    valueTrack_ = map.Remap(valueTrack_);
    alphaSlider_ = map.Remap(alphaSlider_);
    alphaTrack_ = map.Remap(alphaTrack_);
    hexField_ = map.Remap(hexField_);
    preview_ = map.Remap(preview_);
}

void ColorPicker::ReadProperties(const PropertyReader& reader) {
    // One property fills two references: the ColorArea that is picked from, and the RawImage that
    // PaintTracks gives the hue and saturation picture.
    if (reader.Has("area")) area_ = reader.ComponentRef<ColorArea>("area");
    if (reader.Has("area")) areaImage_ = reader.ComponentRef<RawImage>("area");
    if (reader.Has("valueShade")) valueShade_ = reader.ComponentRef<Graphic>("valueShade");
    if (reader.Has("valueSlider")) valueSlider_ = reader.ComponentRef<Slider>("valueSlider");
    if (reader.Has("valueTrack")) valueTrack_ = reader.ComponentRef<RawImage>("valueTrack");
    if (reader.Has("alphaSlider")) alphaSlider_ = reader.ComponentRef<Slider>("alphaSlider");
    if (reader.Has("alphaTrack")) alphaTrack_ = reader.ComponentRef<RawImage>("alphaTrack");
    if (reader.Has("hexField")) hexField_ = reader.ComponentRef<InputField>("hexField");
    if (reader.Has("preview")) preview_ = reader.ComponentRef<Graphic>("preview");
}

}  // namespace engine
