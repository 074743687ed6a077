// Declaration and registration shorthands for effector kinds whose runtime only adds Update.
#pragma once

#include "effects/ParticleEffector.h"

// Provides the boilerplate of an effector kind in two halves: a header macro declares the runtime
// class, and a registration macro in one source file ties it to its settings. The settings class
// is written by hand, must be named after the runtime with Settings appended, and must declare
// _RegisterMembers and GetRuntimeMetaClass, because the registration macro refers to the first and
// defines the second. Update, and DebugDraw for the drawn variant, are only declared, so each kind
// has to define them itself. A runtime that needs members or further overrides must be declared by
// hand, yet can still use the registration macro.
#define Q_PARTICLE_EFFECTOR_RUNTIME(Class, TypeId)                                                 \
    class Class : public qI3dParticleEffector                                                      \
    {                                                                                              \
        Q_META_CLASS(Class, TypeId)                                                                \
                                                                                                   \
    public:                                                                                        \
        void Update(const qSParticleUpdateContext& context, const qSTime& time) override;          \
    };

// The same for kinds that also draw in the editor.
#define Q_PARTICLE_EFFECTOR_RUNTIME_DRAWN(Class, TypeId)                                           \
    class Class : public qI3dParticleEffector                                                      \
    {                                                                                              \
        Q_META_CLASS(Class, TypeId)                                                                \
                                                                                                   \
    public:                                                                                        \
        void Update(const qSParticleUpdateContext& context, const qSTime& time) override;          \
        void DebugDraw(qCImRenderer& renderer, u32 view, const qI3dGraphNode* parent,              \
                       const qCMatrix4& simulation) override;                                      \
    };

// In a source file that includes meta/MetaClass.h: both meta classes of Name and NameSettings,
// and the settings' GetRuntimeMetaClass.
#define Q_PARTICLE_EFFECTOR_REGISTER(Name)                                                         \
    Q_META_CLASS_REGISTER(Name##Settings, qI3dParticleEffectorSetting, MetaClassOption_None,        \
                          &Name##Settings::_RegisterMembers)                                       \
    Q_META_CLASS_REGISTER(Name, qI3dParticleEffector, MetaClassOption_None, nullptr)                \
    qIMetaClass* Name##Settings::GetRuntimeMetaClass() const { return Name::GetStaticMetaClass(); }
