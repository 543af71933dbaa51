/*
 * Takes each effect class in the catalogue, gives its visited fields new values and then compares
 * three views of it: the stored JSON, an effect read back from that JSON, and the option list. The
 * visitor does the changing and also collects one expectation per field for the test body to
 * check. Those expectations point into the effect, so it has to stay alive until the checks are
 * done.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "animations/AnimationLister.h"
#include "animations/EffectJson.h"
#include "animations/OptionOf.h"
#include "engine/core/Log.h"

namespace {

using namespace quilby;

// What one visited field promises: where it is stored, and which option shows it.
struct VisitedField {
    FieldName name;
    OptionType optionType;
    // True when the option reads this very field.
    std::function<bool(const Option&)> optionReadsIt;
};

// Gives every field a value of its own, unlike its default and unlike the other fields', and notes what
// each field promises.
class DistinctValues final : public FieldVisitorOf<DistinctValues> {
public:
    template <class T>
    void VisitField(const Field<T>& field) {
        Change(field.value);
        T& value = field.value;
        // The lambda refers to the effect's own storage rather than a copy, so it compares with
        // what the field holds when the option is checked.
        Note<T>(field.name, [&value](const T& shown) { return shown == value; });
    }

    void VisitField(const PlanarField& field) {
        Change(field.value);
        glm::vec3& value = field.value;
        // The option shows a planar field as a vec2, so the type noted is that of vec2 and z takes
        // no part in the comparison.
        Note<glm::vec2>(field.name, [&value](glm::vec2 shown) { return shown == glm::vec2(value); });
    }

    std::vector<VisitedField> fields;

private:
    template <class T, class Reads>
    void Note(const FieldName& name, Reads reads) {
        fields.push_back({name, OptionTypeOf<T>(), [reads](const Option& option) {
                              return reads(static_cast<const OptionOf<T>&>(option).getter());
                          }});
    }

    // Yields 1.25, 2.25, 3.25 and so on; a quarter is exact in binary, so small values like these
    // carry no rounding.
    float Next() { return 0.25f + static_cast<float>(++count_); }

    void Change(bool& value) { value = !value; }
    void Change(float& value) { value += Next(); }
    void Change(glm::vec2& value) { value += glm::vec2(Next(), -Next()); }
    void Change(glm::vec3& value) { value += glm::vec3(Next(), -Next(), Next()); }
    // Reciprocals keep the components between 0 and 1: the first four numbers give 0.8 and about
    // 0.44, 0.31 and 0.24.
    void Change(glm::vec4& value) { value = glm::vec4(1 / Next(), 1 / Next(), 1 / Next(), 1 / Next()); }
    void Change(std::vector<glm::vec2>& points) { points.emplace_back(Next(), -Next()); }
    // Steps to the next enumerator, so a field's default must not be the last one.
    template <class Enum>
    void Change(Enum& value) {
        value = static_cast<Enum>(static_cast<int>(value) + 1);
    }

    int count_ = 0;
};

const Option* FindOption(const OptionList& options, std::string_view tag) {
    for (const auto& option : options) {
        if (option->tag == tag) return option.get();
    }
    return nullptr;
}

TEST(EffectFieldsTest, EveryVisitedFieldIsStoredReadBackAndShownWithItsLabel) {
    engine::LogCapture quiet;
    for (const AnimationLister& kind : AnimationLister::GetAllAnimations()) {
        SCOPED_TRACE(std::string(kind.classType));
        auto effect = kind.create();
        DistinctValues changed;
        effect->VisitFields(changed);
        // Without fields the loop below would check nothing and pass.
        ASSERT_FALSE(changed.fields.empty());

        const StoredJson written = WriteEffect(*effect);
        const auto readBack = ReadEffect(written, "effect");
        // Every field holds a value of its own, so a field that is not read back shows its default here.
        EXPECT_EQ(WriteEffect(*readBack), written);

        const OptionList options = effect->GetOptions();
        std::size_t shown = 0;
        for (const VisitedField& field : changed.fields) {
            if (!field.name.member.empty()) {
                EXPECT_TRUE(written.contains(field.name.member)) << field.name.member;
            }
            if (field.name.label.empty()) continue;
            ++shown;
            const Option* option = FindOption(options, field.name.label);
            ASSERT_NE(option, nullptr) << field.name.label;
            EXPECT_EQ(option->type, field.optionType) << field.name.label;
            EXPECT_EQ(option->info, field.name.description) << field.name.label;
            EXPECT_TRUE(field.optionReadsIt(*option)) << field.name.label;
        }
        // An option that no field names gets past the loop and shows up only in this count.
        EXPECT_EQ(options.size(), shown);
    }
}

}  // namespace
