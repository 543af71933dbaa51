#pragma once

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class InputField;
}  // namespace engine

namespace quilby {

// The tab key moves from one text field of the screen shown to the next, in the order the fields were
// added, and from the last one back to the first.
class TabController : public engine::ComponentOf<TabController, engine::Behaviour> {
public:
    static constexpr const char* kTypeName = "TabController";
    static inline TabController* _instance = nullptr;

    static void AddInputField(engine::InputField* field);
    static void ClearFields();

    int FieldCount() const { return static_cast<int>(currentFields_.size()); }

protected:
    void Awake() override;
    void OnDestroy() override;
    void Update() override;

private:
    static TabController* Instance(const char* operation);
    // The index of the selected field in the tab order, or -1.
    int SelectedIndex() const;
    engine::InputField* NextAfter(int index) const;
    static void MoveTo(engine::InputField& field);

    std::vector<engine::Ref<engine::InputField>> currentFields_;
};

}  // namespace quilby
