// A game test with a fixed answer, and a log of which such tests were evaluated.
#pragma once

#include "game_framework/GameTest.h"
#include "kernel/serialize/Serializer.h"

#include <string>
#include <vector>

class qCFixedGameTest : public qIGameTest
{
    Q_META_CLASS(qCFixedGameTest, 0x7E5C0501u)

public:
    enum EAnswer : i32
    {
        False = 0,
        True = 1,
        NotEvaluable = 2,
    };

    qCFixedGameTest() = default;
    explicit qCFixedGameTest(EAnswer answer, bool negate = false, const char* name = "t") : m_iAnswer(answer), m_sName(name)
    {
        m_bNegate = negate;
    }

    // A static inside an inline member function is one object for the whole program, so test files
    // that include this header share the log, and it grows until a caller clears it.
    static std::vector<std::string>& Evaluated()
    {
        static std::vector<std::string> s_Evaluated;
        return s_Evaluated;
    }

    // The && chain stops at the first failure, and its order is the stored order: base data,
    // answer, name.
    bool Serialize(qISerializer& s) override
    {
        return qIGameTest::Serialize(s) && s.SerializeInt(m_iAnswer, nullptr) && s.SerializeString(m_sName, nullptr);
    }
    void GetClassLabel(qCTString<qChar>& out) const override { out = m_sName; }
    void Start() override { ++m_iStarts; }
    void Stop() override { ++m_iStops; }
    // The name is logged before the answer is known, so a test that can't be evaluated is listed
    // too; raw is then left unchanged.
    bool Evaluate(bool& raw) override
    {
        Evaluated().push_back(m_sName.GetData());
        if (m_iAnswer == NotEvaluable)
            return false;
        raw = m_iAnswer == True;
        return true;
    }

    i32 m_iAnswer = True;
    qCTString<qChar> m_sName;
    i32 m_iStarts = 0;
    i32 m_iStops = 0;
};
