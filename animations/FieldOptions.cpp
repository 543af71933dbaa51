/*
 * Builds an effect's option list from a single visit of its fields, leaving out those without a
 * label. The visitor appends options in the order visited and, when the bases are reached,
 * rearranges the list so that theirs lead.
 */
#include "animations/FieldOptions.h"

#include <utility>

#include "animations/Animation.h"
#include "animations/OptionOf.h"

namespace quilby {
namespace {

class OptionLister final : public FieldVisitorOf<OptionLister> {
public:
    explicit OptionLister(Animation& effect) : effect_(effect) {}

    template <class T>
    void VisitField(const Field<T>& field) {
        if (IsShown(field.name))
            options_.push_back(FieldOption(effect_, field.name.label, field.value, field.name.description));
    }

    void VisitField(const PlanarField& field) {
        if (IsShown(field.name))
            options_.push_back(PlanarOption(effect_, field.name.label, field.value, field.name.description));
    }

    // The class's own options were listed first; the bases' go before them.
    void VisitBases(const std::function<void()>& visitBases) override {
        // Emptying the list first lets the bases append to a fresh one. With an own option C and
        // base options A and B, the list goes from C to empty, then to A, B and finally to A, B,
        // C.
        OptionList own = std::exchange(options_, {});
        visitBases();
        for (auto& option : own) options_.push_back(std::move(option));
    }

    // Moves the list out, so it is meant for one call after the visit.
    OptionList Take() { return std::move(options_); }

private:
    static bool IsShown(const FieldName& name) { return !name.label.empty(); }

    Animation& effect_;
    OptionList options_;
};

}  // namespace

OptionList FieldOptions(Animation& effect) {
    OptionLister lister(effect);
    effect.VisitFields(lister);
    return lister.Take();
}

}  // namespace quilby
