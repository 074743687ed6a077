#include "game_objects/MessageRelay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

struct SJournal
{
    std::vector<std::string> m_vLines;
};

bool Accept(void* object, void* value)
{
    static_cast<SJournal*>(object)->m_vLines.push_back("ask");
    return *static_cast<int*>(value) > 0;
}

bool Refuse(void* object, void*)
{
    static_cast<SJournal*>(object)->m_vLines.push_back("refuse");
    return false;
}

void Note(void* object, void* value)
{
    static_cast<SJournal*>(object)->m_vLines.push_back(std::to_string(*static_cast<int*>(value)));
}

TEST(MessageRelay, ForwardsOnlyWhenBoundAndCopiesShareTheReceiver)
{
    qCMessageRelay unbound;
    int message = 1;
    unbound.Send(&message); // nothing to call: no effect
    EXPECT_FALSE(unbound.IsBound());

    SJournal journal;
    qCMessageFunctorList list;
    list.Add(&journal, &Note);
    list.Add(&journal, nullptr);
    list.Broadcast(&message);
    EXPECT_EQ(journal.m_vLines, (std::vector<std::string>{"1"}));

    journal.m_vLines.clear();
    qCTVector<qCMessageFunctorList::qSTest> tests;
    tests.Append({&journal, &Accept});
    tests.Append({&journal, &Refuse});
    tests.Append({&journal, &Accept});
    EXPECT_FALSE(qCMessageFunctorList::AllAccept(tests, &message));
    EXPECT_EQ(journal.m_vLines, (std::vector<std::string>{"ask", "refuse"})) << "the third test is not asked";
    EXPECT_TRUE(qCMessageFunctorList::AllAccept({}, &message));
}
} // namespace
