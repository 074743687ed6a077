// A game call that notes its tag in a list when it runs, so that a test sees which calls ran and in
// which order. Each test binary derives its own meta class from it, under its own type id.
#pragma once

#include "game_framework/GameCall.h"
#include "kernel/serialize/Serializer.h"

#include <string>
#include <vector>

template <std::vector<std::string>& (*Marks)()>
class qCTMarkGameCall : public qIGameCall
{
public:
    qCTMarkGameCall() = default;
    explicit qCTMarkGameCall(const char* tag) : m_sTag(tag) {}
    bool Serialize(qISerializer& s) override { return qIGameCall::Serialize(s) && s.SerializeString(m_sTag, nullptr); }
    void Call() override { Marks().push_back(m_sTag.GetData()); }
    qCTString<qChar> m_sTag;
};
