/*
 * Checks message passing by plain function pointers: a relay bound to one receiver's member
 * function, and lists of handlers and tests that get an object and a message as void pointers. The
 * tests and handlers write to a journal, so the order and number of calls can be compared.
 */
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
    // Both pointers are cast back unchecked, so the caller must pass an SJournal and an int. A
    // value of 1 is accepted, 0 is not.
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

class CReceiver : public qIBase
{
public:
    qIMetaClass* GetMetaClass() const override { return nullptr; }
    u32 GetTypeId() const override { return 0; }
    void Receive(void* message) { m_vReceived.push_back(*static_cast<int*>(message)); }
    std::vector<int> m_vReceived;
};

TEST(MessageRelay, ABoundRelayAndItsCopiesSendToTheReceiver)
{
    CReceiver receiver;
    const qCMessageRelay relay(qCMessageRelay::Bind(&receiver, &CReceiver::Receive));
    EXPECT_TRUE(relay.IsBound());
    int message = 4;
    relay.Send(&message);
    // The copy holds the receiver's address, so the receiver has to outlive both relays.
    const qCMessageRelay copy(relay);
    EXPECT_EQ(copy.GetReceiver(), &receiver);
    message = 5;
    copy.Send(&message);
    EXPECT_EQ(receiver.m_vReceived, (std::vector<int>{4, 5}));

    // A receiver without a handler is never called.
    const qCMessageRelay noHandler(qCMessageRelay::qSBinding{&receiver, nullptr});
    EXPECT_FALSE(noHandler.IsBound());
    noHandler.Send(&message);
    EXPECT_EQ(receiver.m_vReceived.size(), 2u);
}

TEST(MessageRelay, UnboundRelaysSendNothingAndFunctorListsStopAtARefusal)
{
    qCMessageRelay unbound;
    int message = 1;
    unbound.Send(&message); // nothing to call: no effect
    EXPECT_FALSE(unbound.IsBound());

    SJournal journal;
    qCMessageFunctorList list;
    list.Add(&journal, &Note);
    // An entry without a handler is passed over: the broadcast still leaves exactly one line, "1".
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
    // With no test there is nothing to refuse, so an empty list accepts.
    EXPECT_TRUE(qCMessageFunctorList::AllAccept({}, &message));
}
} // namespace
