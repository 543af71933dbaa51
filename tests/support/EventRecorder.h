/*
 * Turns UI event callbacks on a node into lines of text, so a test can compare what happened, and
 * in what order, with a list of strings. Recorders given the same log append to one sequence,
 * which shows the order of events across nodes.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Node.h"
#include "engine/ui/PointerHandlers.h"

namespace testsupport {

// Takes the pointer (except drags) and selection events and writes "event node" lines (and the pointer id for
// pointer events) to a shared log.
class EventRecorder : public engine::ComponentOf<EventRecorder, engine::Behaviour>,
                      public engine::PointerEnterHandler,
                      public engine::PointerExitHandler,
                      public engine::PointerDownHandler,
                      public engine::PointerUpHandler,
                      public engine::PointerClickHandler,
                      public engine::SelectHandler,
                      public engine::DeselectHandler,
                      public engine::SubmitHandler,
                      public engine::CancelHandler {
public:
    static constexpr const char* kTypeName = "EventRecorder";
    using Log = std::shared_ptr<std::vector<std::string>>;

    // The log must not be null, since each event writes through it unchecked.
    explicit EventRecorder(Log log, bool withPointer = false)
        : log_(std::move(log)), withPointer_(withPointer) {}

    void OnPointerEnter(engine::PointerEventData& data) override { Write("enter", data); }
    void OnPointerExit(engine::PointerEventData& data) override { Write("exit", data); }
    void OnPointerDown(engine::PointerEventData& data) override { Write("down", data); }
    void OnPointerUp(engine::PointerEventData& data) override { Write("up", data); }
    void OnPointerClick(engine::PointerEventData& data) override { Write("click", data); }
    // Selection, submit and cancel carry no pointer data, so their lines have no id even when
    // withPointer is set.
    void OnSelect() override { Write("select"); }
    void OnDeselect() override { Write("deselect"); }
    void OnSubmit() override { Write("submit"); }
    void OnCancel() override { Write("cancel"); }

private:
    void Write(const std::string& event) { log_->push_back(event + " " + GetNode()->Name()); }
    void Write(const std::string& event, const engine::PointerEventData& data) {
        // For pointer id 0 on a node named Card, a press gives "down Card 0" with the flag set and
        // "down Card" without it.
        if (withPointer_)
            log_->push_back(event + " " + GetNode()->Name() + " " + std::to_string(data.pointerId));
        else
            Write(event);
    }

    // Shared ownership lets the test read the log after the recorder's node is destroyed.
    Log log_;
    bool withPointer_;
};

}  // namespace testsupport
