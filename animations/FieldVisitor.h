#pragma once

#include <functional>
#include <vector>

#include <glm/glm.hpp>

#include "animations/Field.h"
#include "animations/RotationMode.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TweenPath.h"

namespace quilby {

// Receives the fields of an effect, one overload per value type. The stored form, its reader and the
// options are all made from this one visit.
class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;

    virtual void Visit(const Field<bool>& field) = 0;
    virtual void Visit(const Field<float>& field) = 0;
    virtual void Visit(const Field<glm::vec2>& field) = 0;
    virtual void Visit(const Field<glm::vec3>& field) = 0;
    virtual void Visit(const Field<glm::vec4>& field) = 0;
    virtual void Visit(const Field<engine::Ease>& field) = 0;
    virtual void Visit(const Field<engine::PathType>& field) = 0;
    virtual void Visit(const Field<RotationMode>& field) = 0;
    virtual void Visit(const Field<std::vector<glm::vec2>>& field) = 0;
    virtual void Visit(const PlanarField& field) = 0;

    // The fields of the class's bases, visited by visitBases. The stored form lists them after the
    // class's own fields; panels show them before.
    virtual void VisitBases(const std::function<void()>& visitBases) { visitBases(); }

    // Shorthands for the effects' own lists.
    template <class T>
    void Visit(const FieldName& name, T& value) {
        Visit(Field<T>{name, value});
    }
    void VisitPlanar(const FieldName& name, glm::vec3& value) { Visit(PlanarField{name, value}); }
};

// A visitor written once for every value type: each field goes to Impl's VisitField, a template with
// whatever overloads the types need.
template <class Impl>
class FieldVisitorOf : public FieldVisitor {
public:
    using FieldVisitor::Visit;

    void Visit(const Field<bool>& field) final { Self().VisitField(field); }
    void Visit(const Field<float>& field) final { Self().VisitField(field); }
    void Visit(const Field<glm::vec2>& field) final { Self().VisitField(field); }
    void Visit(const Field<glm::vec3>& field) final { Self().VisitField(field); }
    void Visit(const Field<glm::vec4>& field) final { Self().VisitField(field); }
    void Visit(const Field<engine::Ease>& field) final { Self().VisitField(field); }
    void Visit(const Field<engine::PathType>& field) final { Self().VisitField(field); }
    void Visit(const Field<RotationMode>& field) final { Self().VisitField(field); }
    void Visit(const Field<std::vector<glm::vec2>>& field) final { Self().VisitField(field); }
    void Visit(const PlanarField& field) final { Self().VisitField(field); }

private:
    Impl& Self() { return static_cast<Impl&>(*this); }
};

}  // namespace quilby
