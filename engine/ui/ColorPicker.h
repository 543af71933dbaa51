#pragma once

#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/ui/UiEvent.h"

namespace engine {

class ColorArea;
class Graphic;
class InputField;
class RawImage;
class Slider;

// A colour chosen by hue and saturation on an area, value and alpha on two sliders, or typed as hex
// text. Every change the user makes reports the new colour through onColorChanged; setting the colour
// from code reports it only through SetColor.
class ColorPicker : public ComponentOf<ColorPicker, Behaviour> {
public:
    static constexpr const char* kTypeName = "ColorPicker";

    UiEvent<glm::vec4> onColorChanged;

    glm::vec4 Color() const;
    void SetColor(glm::vec4 colour);
    void SetColorWithoutNotify(glm::vec4 colour);
    // Hue, saturation and value, each 0 to 1.
    glm::vec3 Hsv() const { return hsv_; }

    void RemapReferences(const CloneMap& map) override;
    void ReadProperties(const PropertyReader& reader) override;

protected:
    void Awake() override;

private:
    void Listen();
    void PaintTracks();
    void TakeColor(glm::vec4 colour);
    // Shows the colour on every part; the hex field is left alone while the user types into it.
    void ShowColor(bool rewriteHex);
    void Changed(bool rewriteHex);
    void TypedHex(const std::string& text);

    glm::vec3 hsv_{0, 0, 1};
    float alpha_ = 1;
    Ref<ColorArea> area_;
    Ref<RawImage> areaImage_;
    Ref<Graphic> valueShade_;
    Ref<Slider> valueSlider_;
    Ref<RawImage> valueTrack_;
    Ref<Slider> alphaSlider_;
    Ref<RawImage> alphaTrack_;
    Ref<InputField> hexField_;
    Ref<Graphic> preview_;
};

}  // namespace engine
