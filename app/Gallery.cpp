/*
 * Builds a demonstration screen from a layout and gives its controls behaviour in code. Build
 * loads the tree, sizes it to the screen, hands it to the scene and passes the content node to a
 * series of helpers. The helpers look up what they need by path, so a piece missing from the
 * layout costs its own section and not the whole screen. The listeners they leave behind hold
 * engine Refs and test them before use, because the nodes may be gone when a listener fires. The
 * option panels come last; they edit a sample document that a component on the gallery keeps
 * alive.
 */
#include "app/Gallery.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "animations/AnimatedImage.h"
#include "animations/ChannelAnimation.h"
#include "animations/OptionsSpawner.h"
#include "animations/PathAnimation.h"
#include "app/GallerySample.h"
#include "editor/ColorPickerController.h"
#include "engine/assets/Layouts.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/media/Texture.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ColorPicker.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTweens.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "launcher/LauncherComponents.h"
#include "launcher/PopupController.h"
#include "launcher/TabController.h"
#include "launcher/TextController.h"

namespace quilby {
namespace {

using engine::Node;
using engine::Ref;

constexpr const char* kLayout = "layouts/gallery.json";
constexpr const char* kContent = "Canvas/Page/Viewport/Content";
// Looked up from the gallery's root and not from the content node, so it repeats kContent at its
// start. When the path to the content changes, both constants have to change.
constexpr const char* kColorPicker = "Canvas/Page/Viewport/Content/Panels/Body/Column/Color Picker";
// Where the switch's knob sits when it is off and on.
constexpr float kKnobOffset = 22;
constexpr float kKnobSlideSeconds = 0.18f;
// The panels' card: its heading and caption above the body and the margin below it; the footer's gap
// above it and its height; the room left under the footer.
constexpr float kCardChrome = 144;
constexpr float kFooterGap = 22;
constexpr float kFooterHeight = 30;
constexpr float kBottomMargin = 48;

// A named part of the gallery with the component asked for; logged when the layout lacks it.
template <class T>
T* Part(const Node* from, const char* path) {
    // A missing node and a node without the component end alike: one logged error and a null
    // result, which callers have to test. T needs a kTypeName for the message.
    Node* node = from->Find(path);
    T* component = node ? node->GetComponent<T>() : nullptr;
    if (!component) engine::Log::Error(std::string("The gallery has no ") + T::kTypeName + " at " + path);
    return component;
}

// Takes 0xRRGGBB and gives an opaque colour with channels from 0 to 1. For 0x4f8cff the bytes are
// 79, 140 and 255, which gives about 0.31, 0.55 and 1.
glm::vec4 Hex(std::uint32_t rgb) {
    return {static_cast<float>((rgb >> 16) & 0xFF) / 255.0f, static_cast<float>((rgb >> 8) & 0xFF) / 255.0f,
            static_cast<float>(rgb & 0xFF) / 255.0f, 1};
}

// Both canvases take the screen's design height, and the camera takes half of it so that its view
// matches them: a height of 1600 gives an orthographic size of 800. A missing canvas is passed
// over silently, a missing camera is logged.
void FitToScreen(Node* gallery) {
    float height = engine::Screen::DesignHeight();
    for (const char* name : {"Canvas", "Overlay"}) {
        if (auto* canvas = engine::RectTransform::Of(gallery->Find(name)))
            canvas->SetSizeDelta({engine::Screen::kDesignWidth, height});
    }
    if (auto* camera = Part<engine::Camera>(gallery, "Main Camera")) camera->SetOrthographicSize(height / 2);
}

void WireButtons(const Node* content) {
    auto* status = Part<engine::Text>(content, "Buttons/Body/Status");
    if (!status) return;
    // The three listeners share this map, and their copies of the shared pointer keep it alive
    // after the function returns. A name's count starts at 0 on its first lookup, so the first tap
    // shows 1.
    auto taps = std::make_shared<std::map<std::string, int>>();
    for (const char* name : {"Play", "Share", "Save"}) {
        auto* button = Part<engine::Button>(content, (std::string("Buttons/Body/Row/") + name).c_str());
        if (!button) continue;
        Ref<engine::Text> shown(status);
        // Capturing name as a bare pointer works because it points at a string literal, which
        // outlives the loop and the button.
        button->onClick.AddListener([shown, taps, name] {
            int count = ++(*taps)[name];
            if (shown)
                shown->SetText(std::string(name) + " tapped " + std::to_string(count) +
                               (count == 1 ? " time" : " times"));
        });
    }
}

void WireSwitch(const Node* content) {
    auto* toggle = Part<engine::Toggle>(content, "Toggles/Body/Sound");
    auto* knob = engine::RectTransform::Of(content->Find("Toggles/Body/Sound/Track/Knob"));
    if (!toggle || !knob) return;
    // The knob moves along x only: 22 units right of its anchor when on, 22 left when off.
    auto place = [](bool on) { return glm::vec2(on ? kKnobOffset : -kKnobOffset, 0); };
    // The knob is put straight where the toggle's current state wants it, so nothing slides when
    // the screen opens; later changes go through the listener and are animated.
    knob->SetAnchoredPosition(place(toggle->IsOn()));
    Ref<engine::RectTransform> slid(knob);
    toggle->onValueChanged.AddListener([slid, place](bool on) {
        if (slid) engine::RectTweens::AnchorMove(slid.Get(), place(on), kKnobSlideSeconds);
    });
}

// The format must hold exactly one conversion for a double. With "%.2f×" the value 1.5 becomes
// "1.50×"; text beyond 31 bytes is cut off by snprintf.
std::string Decimal(float value, const char* format) {
    char text[32];
    std::snprintf(text, sizeof text, format, static_cast<double>(value));
    return text;
}

void ShowSliderValue(const Node* content, const char* slider, const char* label, const char* format) {
    auto* control = Part<engine::Slider>(content, slider);
    auto* shown = Part<engine::Text>(content, label);
    if (!control || !shown) return;
    // Written once by hand, as the listener below runs only when the value changes and the label
    // would otherwise keep the layout's text until then.
    shown->SetText(Decimal(control->Value(), format));
    Ref<engine::Text> text(shown);
    // The listener keeps the format pointer and not a copy of the text, so callers must pass a
    // string that outlives the slider, as the literals in Build do.
    control->onValueChanged.AddListener([text, format](float value) {
        if (text) text->SetText(Decimal(value, format));
    });
}

// Choosing an accent recolours the header's bar with a short fade.
void FillDropdown(const Node* content) {
    auto* dropdown = Part<engine::Dropdown>(content, "Choices/Body/Theme");
    auto* status = Part<engine::Text>(content, "Choices/Body/Status");
    auto* accent = Part<engine::Image>(content, "Header/Accent");
    if (!dropdown || !status || !accent) return;
    struct Accent {
        const char* name;
        std::uint32_t rgb;
    };
    // Static because the listener reads the table long after this function has returned. The order
    // matters too: the dropdown reports a position, and that position is used as an index here.
    static const std::vector<Accent> kAccents = {{"Blue", 0x4f8cff},
                                                 {"Mint", 0x36d39a},
                                                 {"Amber", 0xffb547},
                                                 {"Violet", 0xa77bff},
                                                 {"Coral", 0xff5d6c}};
    std::vector<std::string> names;
    for (const Accent& option : kAccents) names.push_back(option.name);
    // The names go in table order. An option placed before them would shift the positions and pair
    // each name with the wrong colour.
    dropdown->AddOptions(names);
    Ref<engine::Text> shown(status);
    Ref<engine::Image> bar(accent);
    dropdown->onValueChanged.AddListener([shown, bar](int index) {
        // The index must lie within the table, 0 to 4. Index 2, for example, shows "Accent: Amber"
        // and fades the bar to 0xffb547 over 0.3 seconds.
        const Accent& chosen = kAccents[static_cast<size_t>(index)];
        if (shown) shown->SetText(std::string("Accent: ") + chosen.name);
        if (bar) engine::RectTweens::Color(bar.Get(), Hex(chosen.rgb), 0.3f);
    });
}

void WireInput(const Node* content) {
    auto* field = Part<engine::InputField>(content, "Typing/Body/Name");
    auto* greeting = Part<engine::Text>(content, "Typing/Body/Greeting");
    if (!field || !greeting) return;
    Ref<engine::Text> shown(greeting);
    field->onValueChanged.AddListener([shown](const std::string& name) {
        // An emptied field gets its own greeting, as the joined form would read "Hello, !".
        if (shown) shown->SetText(name.empty() ? "Hello!" : "Hello, " + name + "!");
    });
}

void FillList(const Node* content) {
    Node* list = content->Find("Scrolling/Body/List/Viewport/Content");
    // The list is wanted as a plain node, with no component to ask for, so Part does not fit and
    // the error is logged here.
    if (!list) {
        engine::Log::Error("The gallery has no list to fill");
        return;
    }
    struct Row {
        const char* label;
        const char* meta;
        std::uint32_t dot;
    };
    const Row rows[] = {
        {"Weather", "4.2 MB", 0x4fb3ff},  {"Photos", "18 MB", 0xffb547},  {"Music", "9.6 MB", 0xff5d6c},
        {"Messages", "2.1 MB", 0x36d39a}, {"Clock", "0.8 MB", 0xa77bff},  {"Maps", "31 MB", 0x2cc5c9},
        {"Calendar", "1.4 MB", 0xff8a5c}, {"Camera", "6.3 MB", 0xe07bff}, {"Notes", "0.9 MB", 0xb5e05a},
        {"Browser", "54 MB", 0x6f74ff},   {"Store", "12 MB", 0xffd966},   {"Settings", "3.0 MB", 0x8d96aa}};
    for (const Row& row : rows) {
        // Each row is a fresh copy of the layout's "ListRow" part, placed under the list. The
        // first copy that fails ends the filling and leaves the earlier rows in place, whereas a
        // row that lacks one of its parts still gets the others.
        Node* item = engine::Layouts::Instantiate(kLayout, "ListRow", list);
        if (!item) return;
        item->SetName(row.label);
        if (auto* label = Part<engine::Text>(item, "Label")) label->SetText(row.label);
        if (auto* meta = Part<engine::Text>(item, "Meta")) meta->SetText(row.meta);
        if (auto* dot = Part<engine::Image>(item, "Dot")) dot->SetColor(Hex(row.dot));
    }
}

// A diagonal blend of two accents, made in code as a raw image shows any texture.
void PaintGradient(const Node* content) {
    auto* raw = Part<engine::RawImage>(content, "Images/Body/Shapes/Gradient");
    if (!raw) return;
    constexpr int kSize = 64;
    const glm::vec4 from = Hex(0x4f8cff), to = Hex(0xe07bff);
    std::vector<std::uint8_t> pixels;
    // Four bytes a pixel, row by row, in red, green, blue, alpha order: 64 × 64 × 4 = 16384 bytes,
    // reserved at once so that the pushes below don't reallocate.
    pixels.reserve(std::size_t{kSize} * kSize * 4);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            // x + y runs from 0 to 126 and the divisor is 2 × 63 = 126, so the first pixel is
            // exactly the first colour and the last exactly the second. Pixels with x + y = 63 are
            // an even mix.
            glm::vec4 colour = glm::mix(from, to, static_cast<float>(x + y) / (2.0f * (kSize - 1)));
            // Rounded and not truncated, so that a channel such as 79/255 comes back as 79 even if
            // the float product falls slightly short.
            for (int channel = 0; channel < 4; ++channel)
                pixels.push_back(static_cast<std::uint8_t>(std::lround(colour[channel] * 255.0f)));
        }
    }
    raw->SetTexture(engine::Texture::FromPixels(kSize, kSize, std::move(pixels)));
}

// The progress bar fills again and again, its label following; the live badge breathes.
void StartTweens(const Node* content) {
    auto* bar = Part<engine::Image>(content, "Images/Body/Progress/Bar");
    auto* label = Part<engine::Text>(content, "Images/Body/Progress Label");
    if (bar && label) {
        Ref<engine::Image> filled(bar);
        Ref<engine::Text> shown(label);
        // The tween's getter reads the bar's own fill, so the bar is emptied first to let the run
        // go from 0 to 1 whatever the layout had set.
        bar->SetFillAmount(0);
        // With -1 loops the tween has no end of its own, so both callbacks test their Refs on each
        // call in case the bar or the label is gone. The setter drives both, which keeps them in
        // step: a fill of 0.42 reads "Loading 42%".
        engine::Tweens::To(
            [filled] { return filled ? filled->FillAmount() : 0.0f; },
            [filled, shown](float amount) {
                if (filled) filled->SetFillAmount(amount);
                if (shown) shown->SetText("Loading " + std::to_string(std::lround(amount * 100)) + "%");
            },
            1.0f, 2.4f)
            ->SetEase(engine::Ease::InOutSine)
            .SetLoops(-1, engine::LoopType::Restart)
            .SetTarget(*bar);
    }
    // Yoyo makes the badge fade back the way it came, where the progress bar's Restart jumps to
    // the beginning. Each direction takes 0.9 seconds.
    if (auto* badge = Part<engine::CanvasGroup>(content, "Header/Badge")) {
        engine::RectTweens::Fade(badge, 0.45f, 0.9f)
            ->SetEase(engine::Ease::InOutSine)
            .SetLoops(-1, engine::LoopType::Yoyo);
    }
}

// An icon document with one layer played from a GIF (so it has every option a layer can have), which
// moves along a curved path.
std::shared_ptr<ChannelAnimation> SampleDocument() {
    auto document = std::make_shared<ChannelAnimation>(CHANNELTYPE::ICON);
    document->name = "Sample icon";
    // Has to come before the next line, which dereferences the background.
    document->SetupBackground();
    document->background->initialColor = Hex(0x18253d);
    auto layer = std::make_unique<AnimatedImage>();
    layer->isGif = true;
    layer->initialLocalPosition = {-240, 120, 0};
    layer->initialLocalScale = {1.5f, 1.5f, 1};
    layer->initialLocalRotation = {0, 0, 12.5f};
    layer->layer = 2;
    layer->initialColor = Hex(0x4f8cff);
    layer->endTime = 4;
    auto path = std::make_unique<PathAnimation>();
    // The first point equals the layer's initial position, so the layer doesn't jump when the path
    // begins. The path's end at 3 also falls before the layer's end at 4.
    path->positions = {{-240, 120}, {0, -160}, {240, 120}};
    path->pathType = engine::PathType::CatmullRom;
    path->ease = engine::Ease::InOutSine;
    path->endTime = 3;
    // Ownership passes upward: the layer takes the path, then the document takes the layer. The
    // local pointers are empty afterwards, so the fields have to be set before these calls.
    layer->AddAnimation(std::move(path));
    document->AddImage(std::move(layer));
    return document;
}

// The card grows to its panels; the footer and the page's end move down with it.
void FitPanelsCard(const Node* content, Node* card, Node* column) {
    auto* columnRect = engine::RectTransform::Of(column);
    auto* cardRect = engine::RectTransform::Of(card);
    auto* footer = engine::RectTransform::Of(content->Find("Footer"));
    auto* page = engine::RectTransform::Of(content);
    if (!columnRect || !cardRect || !footer || !page) return;
    // The panels have just been filled, and without a rebuild now the column would still report
    // its old size to the line below.
    engine::LayoutRebuilder::ForceRebuildLayoutImmediate(columnRect);
    const float height = columnRect->Size().y + kCardChrome;
    cardRect->SetSizeDelta({cardRect->SizeDelta().x, height});
    // Positions grow more negative down the page, hence the sign changes. With the card at y =
    // -2000 and a column 900 high, the card is 1044 high and ends at 3044, the footer goes to
    // -3066, and the page becomes 3044 + 22 + 30 + 48 = 3144 high.
    const float cardBottom = -cardRect->AnchoredPosition().y + height;
    footer->SetAnchoredPosition({0, -(cardBottom + kFooterGap)});
    page->SetSizeDelta({page->SizeDelta().x, cardBottom + kFooterGap + kFooterHeight + kBottomMargin});
}

// What the panels use from the launcher: its texts, the tab order and the popups.
void AddLauncherControllers(Node* gallery) {
    Node* controllers = Node::Create("Controllers", gallery);
    controllers->AddComponent<TextController>();
    controllers->AddComponent<TabController>();
    if (Node* picker = gallery->Find(kColorPicker))
        controllers->AddComponent<ColorPickerController>()->SetPicker(
            picker, picker->GetComponent<engine::ColorPicker>(),
            picker->Find<engine::Button>("Bottom/Close"));
    // The popups go under the overlay canvas and not into the page, so they are no part of the
    // scrolling content.
    if (Node* overlay = gallery->Find("Overlay"))
        engine::Layouts::Instantiate(PopupController::kPopupLayout, "PopupLayer", overlay);
}

// The picker as a tap on the layer's colour swatch opens it, writing to the layer as it is used.
void OpenLayerColorPicker(const Node* column) {
    if (const Node* layer = column->Find("Layer")) {
        for (const auto& row : layer->Children()) {
            if (auto* swatch = row->Find<engine::Button>("ColorHolder/Color")) {
                // Invoking the click runs the same listeners as a real tap. They exist only once
                // the layer's panel has been filled, and the loop stops at the first row that has
                // a swatch.
                swatch->onClick.Invoke();
                return;
            }
        }
    }
    engine::Log::Error("The gallery's layer panel has no colour swatch to open the picker from");
}

// Order matters here: controllers, document, panels, picker, card. Each step relies on what the
// earlier ones put in place.
void ShowPanels(Node* gallery, const Node* content) {
    Node* card = content->Find("Panels");
    Node* column = card ? card->Find("Body/Column") : nullptr;
    if (!column) {
        engine::Log::Error("The gallery has no Panels/Body/Column");
        return;
    }
    AddLauncherControllers(gallery);
    auto* sample = gallery->AddComponent<GallerySample>();
    // The component takes shared ownership of the document. The reference and pointers taken below
    // point into it, and the panels go on editing it after this function returns.
    sample->document = SampleDocument();
    AnimatedImage& layer = *sample->document->images.front();
    const std::pair<const char*, HasOptions*> panels[] = {{"Layer", &layer},
                                                          {"Effect", layer.animationList.front().get()},
                                                          {"Document", sample->document.get()}};
    for (const auto& [name, options] : panels) {
        // A panel absent from the column is skipped without a log entry; the other panels are
        // still filled.
        if (Node* panel = column->Find(name)) OptionsSpawner::SetupOptions(*options, panel);
    }
    OpenLayerColorPicker(column);
    // Comes last because the card's height is measured from the filled column.
    FitPanelsCard(content, card, column);
}

}  // namespace

void Gallery::Build(engine::Scene& scene) {
    // Must come before the load, so that the layout can use the launcher's own components.
    RegisterLauncherComponents();
    std::unique_ptr<Node> tree = engine::Layouts::Load(kLayout);
    if (!tree) return;
    FitToScreen(tree.get());
    // The scene owns the tree from here on, and the local pointer is empty; the rest works through
    // the returned node. If the content is missing, the gallery stays in the scene without any
    // wiring.
    Node* gallery = scene.Root()->Adopt(std::move(tree));
    const Node* content = gallery->Find(kContent);
    if (!content) {
        engine::Log::Error(std::string("The gallery has no ") + kContent);
        return;
    }
    WireButtons(content);
    WireSwitch(content);
    ShowSliderValue(content, "Sliders/Body/Volume", "Sliders/Body/Volume Value", "%.0f");
    ShowSliderValue(content, "Sliders/Body/Zoom", "Sliders/Body/Zoom Value", "%.2f×");
    FillDropdown(content);
    WireInput(content);
    FillList(content);
    PaintGradient(content);
    StartTweens(content);
    ShowPanels(gallery, content);
}

}  // namespace quilby
