/*
 * Checks how a component filter decides which components an entity gets, and how the filter and
 * its choices are stored. The fixture fills one filter with two groups, three grouped items and
 * one loose item, hands it to the entity settings with five journal components, and loads it last.
 * Created() makes an entity from these settings and returns the names of the components it
 * received, which the choice test compares with a table. The storage test saves to text, edits
 * that text and reads it back.
 */
#include "entity/EntityCpntFilter.h"
#include "EntityTestSupport.h"

#include "app/SettingsTestSupport.h"
#include "entity/EntitySettings.h"
#include "kernel/system/LogTestSupport.h"
#include "meta/MetaClass.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
std::string Text(const qCTString<qChar>& text)
{
    return text.IsEmpty() ? std::string() : std::string(text.CStr(), text.GetLength());
}

qCEntityCpntPicker Picker(const char* name)
{
    qCEntityCpntPicker picker;
    picker.m_oMainId.SetNameString(qCTString<qChar>(name));
    return picker;
}

class EntityCpntFilterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureMetaStarted();
        m_pFilter = new qCEntityCpntFilterSettings;
        m_pFilter->m_oName.SetNameString("filter"_qs);
        m_pDoors = AddGroup("Doors");
        m_pLights = AddGroup("Lights");
        // Both door items list the component both, so the order of these two calls matters: the
        // choice test expects the first one to decide over it.
        AddItem("Doors|Open", m_pDoors, {"open", "both"});
        AddItem("Doors|Closed", m_pDoors, {"closed", "both"});
        AddItem("Lights|On", m_pLights, {"lamp"});
        AddItem("Loose", nullptr, {"loose"});
        m_oSettings.AddCpntSettings(m_pFilter);
        // The expected strings list these as both closed lamp loose open, so the order of adding
        // is not the order in which they come out.
        for (const char* name : {"open", "closed", "both", "lamp", "loose"})
            m_oSettings.AddCpntSettings(new CJournalCpntSettings(name));
        m_pFilter->LoadResources(&m_oSettings);
    }

    qCEntityCpntFilterSettingsGroup* AddGroup(const char* name)
    {
        auto* group = new qCEntityCpntFilterSettingsGroup;
        group->m_pOwner = m_pFilter;
        group->m_sName = qCTString<qChar>(name);
        m_pFilter->m_vpGroups.Append(group);
        return group;
    }
    // Enters the item in the filter's list and, if it has a group, in the group's list too. The
    // name carries the group as a prefix, as in Doors|Open, and a stored choice refers to that
    // full name.
    void AddItem(const char* name, qCEntityCpntFilterSettingsGroup* group, std::initializer_list<const char*> cpnts)
    {
        auto* item = new qCEntityCpntFilterSettingsItem;
        item->m_pOwner = m_pFilter;
        item->m_pGroup = group;
        item->m_sName = qCTString<qChar>(name);
        for (const char* cpnt : cpnts)
            item->m_vCpnts.Append(Picker(cpnt));
        if (group)
            group->m_vpItems.Append(item);
        m_pFilter->m_vpItems.Append(item);
    }

    // The names of the components an entity of the settings gets (in the settings' order), given its
    // persistent data.
    std::string Created(qCEntityPersistentDataList* data)
    {
        // The entity is a local, so it is gone before the caller's data list and the fixture's
        // host. Its persistent data is set before OnCreated(), since the choices in it decide
        // which components are created.
        qCEntity entity;
        entity.SetSceneHost(&m_oHost);
        if (data)
            entity.m_oSpawnData.m_oPersistentDataProvider = MakePersistentDataProvider(data);
        entity.SetEntitySettings(&m_oSettings);
        entity.OnCreated();
        m_oSettings.UpdateValidity();
        std::string out;
        // The filter's own component is left out, so the result names journal components alone.
        // Each name is followed by a space, which is why the expected strings end with one.
        for (qIEntityCpnt* cpnt : entity.GetCpnts())
            if (cpnt->GetMetaClass() != qCEntityCpntFilter::s_pMetaClass)
                out += Text(cpnt->GetSettings()->m_oName.GetNameString()) + " ";
        return out;
    }

    CTestEntityHost m_oHost;
    qCEntitySettings m_oSettings;
    qCEntityCpntFilterSettings* m_pFilter = nullptr;
    qCEntityCpntFilterSettingsGroup* m_pDoors = nullptr;
    qCEntityCpntFilterSettingsGroup* m_pLights = nullptr;
};
} // namespace

TEST_F(EntityCpntFilterTest, Registration)
{
    struct Case
    {
        const qIMetaClass* meta;
        u32 typeId;
        const char* label;
        int minor; // -1: not checked
    };
    const Case cases[] = {
        {qCEntityCpntFilter::s_pMetaClass, 0x10EC855Au, "", -1},
        {qCEntityCpntFilterSettings::s_pMetaClass, 0x10EC854Cu, "Cpnt filter", 5},
        {qCEntityCpntFilterSettingsGroup::s_pMetaClass, 0x10EC8532u, "Cpnt filter group", 2},
        {qCEntityCpntFilterSettingsItem::s_pMetaClass, 0x10EC853Cu, "Item", 2},
        {qCEntityCpntFilterSettingsItemDependency::s_pMetaClass, 0x10EC8514u, "Dependency", 0},
        {qCEntityCpntFilterPersistentData::s_pMetaClass, 0x10EC8528u, "", 1},
        {qCEntityCpntFilterGroupPersistentData::s_pMetaClass, 0x10EC851Eu, "", 2},
    };
    for (const Case& c : cases)
    {
        ASSERT_NE(c.meta, nullptr);
        SCOPED_TRACE(c.meta->GetName().CStr());
        EXPECT_EQ(c.meta->GetTypeId(), c.typeId);
        EXPECT_EQ(Text(c.meta->GetLabel()), c.label);
        if (c.minor >= 0)
        {
            EXPECT_EQ(c.meta->GetVersion(), (qSClassVersion{1, u16(c.minor)}));
        }
    }
    bool groupDataReflected = false;
    for (const qIMetaMember* member : qCEntityCpntFilterPersistentData::s_pMetaClass->GetMemberList(EMetaMemberList::Attributes))
        groupDataReflected |= Text(member->GetName()) == "m_vpGroupData";
    EXPECT_TRUE(groupDataReflected);
    EXPECT_EQ(m_pFilter->GetOrderPriority(), 990);
    // The test takes ownership of the created data. Filling it must give it the filter's name id,
    // the one the next test sets by hand.
    std::unique_ptr<qCEntityCpntPersistentData> data(m_pFilter->CreatePersistentData());
    EXPECT_EQ(data->GetMetaClass(), qCEntityCpntFilterPersistentData::s_pMetaClass);
    m_pFilter->FillPersistentData(*data);
    EXPECT_EQ(data->GetName().GetId(), m_pFilter->m_oName.GetId());
}

TEST_F(EntityCpntFilterTest, TheGroupsChoiceDecidesWhatIsCreated)
{
    struct Case
    {
        const char* name;
        bool hasData;
        const char* group;  // null: no group record
        const char* chosen;
        const char* created;
    };
    // With Doors|Open chosen, open and both pass and closed is held back. lamp disappears too,
    // because Lights has no record, while loose stays in every row, since its item has no group. A
    // name that differs in case counts as no match, so doors|open leaves loose alone.
    const Case cases[] = {
        {"no filter data: everything", false, nullptr, nullptr, "both closed lamp loose open "},
        {"Doors|Open chosen", true, "Doors", "Doors|Open", "both loose open "},
        // both is listed by Doors|Open first: that item alone decides.
        {"Doors|Closed chosen", true, "Doors", "Doors|Closed", "closed loose "},
        {"nothing chosen", true, "Doors", "", "loose "},
        {"names match with their case", true, "Doors", "doors|open", "loose "},
        {"group names too", true, "doors", "Doors|Open", "loose "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        qCEntityCpntFilterPersistentData data;
        data.SetName(m_pFilter->m_oName);
        if (c.group)
        {
            auto* record = new qCEntityCpntFilterGroupPersistentData;
            record->m_sGroupName = qCTString<qChar>(c.group);
            record->m_sChosenItem = qCTString<qChar>(c.chosen);
            // The state is State_Item even in the row with an empty chosen name, so that row tests
            // a name that matches no item.
            record->m_eState = qCEntityCpntFilterGroupPersistentData::State_Item;
            data.m_vpGroupData.Append(record);
        }
        qCEntityPersistentDataList list;
        list.Append(&data);
        EXPECT_EQ(Created(c.hasData ? &list : nullptr), c.created);
    }

    // Unloaded, the settings filter nothing.
    qCEntityCpntFilterPersistentData data;
    qCEntityPersistentDataList list;
    list.Append(&data);
    // Loaded twice, it filters once and one unload takes it out.
    m_pFilter->LoadResources(&m_oSettings);
    // SetUp made the first load and the line above the second, yet one creation filter is
    // registered.
    EXPECT_EQ(m_oSettings.GetCreationFilters().GetCount(), 1u);
    m_pFilter->UnloadResources();
    EXPECT_EQ(m_oSettings.GetCreationFilters().GetCount(), 0u);
    EXPECT_EQ(Created(&list), "both closed lamp loose open ");
}

TEST_F(EntityCpntFilterTest, StoredFormsRoundTripAndRefuseBadEnumerations)
{
    m_pFilter->m_vpItems[0]->m_vDependencies.AppendDefault()->m_sName = "Lights|On"_qs;
    // This value puts the line i|=2 into the text, which the refusal check further down looks for
    // and edits.
    m_pDoors->m_eChoiceMode = 2;
    std::string text = SaveToText(*m_pFilter);
    qCEntityCpntFilterSettings back;
    ASSERT_TRUE(LoadFromText(text, back)) << text;
    ASSERT_EQ(back.m_vpItems.GetCount(), 4u);
    ASSERT_EQ(back.m_vpGroups.GetCount(), 2u);
    const qCEntityCpntFilterSettingsItem* open = back.m_vpItems[0];
    EXPECT_EQ(Text(open->m_sName), "Doors|Open");
    // Compares addresses: after reading, the item and the group list must point at the same group
    // object, and the owner must be the filter read into, not the saved one.
    EXPECT_EQ(open->m_pGroup, back.m_vpGroups[0]);
    EXPECT_EQ(open->m_pOwner, &back);
    ASSERT_EQ(open->m_vCpnts.GetCount(), 2u);
    ASSERT_EQ(open->m_vDependencies.GetCount(), 1u);
    EXPECT_EQ(Text(open->m_vDependencies[0].m_sName), "Lights|On");
    EXPECT_EQ(back.m_vpGroups[0]->m_eChoiceMode, 2u);
    EXPECT_EQ(back.m_vpGroups[0]->m_vpItems.GetCount(), 2u);
    EXPECT_EQ(back.m_vpItems[3]->m_pGroup, nullptr);

    // A file that lists one item twice: the item is deleted once.
    std::string twice = text;
    ASSERT_TRUE(ReplaceOnce(twice, "u|Vector.Length=4\nVector[0]=&2\n", "u|Vector.Length=5\nVector[0]=&2\nVector[4]=&2\n"))
        << twice;
    {
        // Slots 0 and 4 both refer to object 2. The inner braces end this filter's life inside the
        // test, so its cleanup runs with the repeated entry in the list.
        qCEntityCpntFilterSettings duplicated;
        ASSERT_TRUE(LoadFromText(twice, duplicated)) << twice;
        EXPECT_EQ(duplicated.m_vpItems.GetCount(), 5u);
    }

    CLogCapture log;
    std::string bad = text;
    // Turns the stored choice mode 2 into 4, which reading must refuse.
    ASSERT_TRUE(ReplaceOnce(bad, "i|=2\n", "i|=4\n")) << bad;
    qCEntityCpntFilterSettings refused;
    EXPECT_FALSE(LoadFromText(bad, refused));

    qCEntityCpntFilterPersistentData data;
    auto* record = new qCEntityCpntFilterGroupPersistentData;
    record->m_sGroupName = "Doors"_qs;
    record->m_sChosenItem = "Doors|Open"_qs;
    record->m_eState = qCEntityCpntFilterGroupPersistentData::State_Item;
    data.m_vpGroupData.Append(record);
    // From here text holds the stored choices instead of the filter; twice and bad were separate
    // copies.
    text = SaveToText(data);
    qCEntityCpntFilterPersistentData dataBack;
    ASSERT_TRUE(LoadFromText(text, dataBack)) << text;
    ASSERT_EQ(dataBack.m_vpGroupData.GetCount(), 1u);
    EXPECT_EQ(Text(dataBack.m_vpGroupData[0]->m_sChosenItem), "Doors|Open");
    qCTString<qChar> label;
    dataBack.m_vpGroupData[0]->GetClassLabel(label);
    EXPECT_EQ(Text(label), "Doors >> Doors|Open");

    // A stored state past the last one fails.
    std::string badState = text;
    ASSERT_TRUE(ReplaceOnce(badState, "i|=3\n", "i|=4\n")) << badState;
    qCEntityCpntFilterPersistentData refusedData;
    EXPECT_FALSE(LoadFromText(badState, refusedData));

    // The first version kept the state in the chosen item's name.
    struct Case
    {
        const char* chosen;
        u32 state;
        const char* kept;
    };
    // The name <None> becomes state 1 and Undefined becomes state 0, both with the name emptied.
    // An item name such as Doors|Open is kept and gets state 3, the number State_Item is stored
    // as.
    const Case cases[] = {{"<None>", 1, ""}, {"Undefined", 0, ""}, {"Doors|Open", 3, "Doors|Open"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.chosen);
        std::string old = text;
        ASSERT_TRUE(SetRecordedVersion(old, "qCEntityCpntFilterGroupPersistentData", "1.0")) << old;
        // The first version has neither the i| state line nor the u| line after the chosen name,
        // so both are cut; left in, they would not fit the recorded version.
        ASSERT_TRUE(ReplaceOnce(old, "s|=Doors|Open\ni|=3\nu|=0\n", "s|=" + std::string(c.chosen) + "\n")) << old;
        qCEntityCpntFilterPersistentData oldBack;
        ASSERT_TRUE(LoadFromText(old, oldBack)) << old;
        ASSERT_EQ(oldBack.m_vpGroupData.GetCount(), 1u);
        EXPECT_EQ(oldBack.m_vpGroupData[0]->m_eState, c.state);
        EXPECT_EQ(Text(oldBack.m_vpGroupData[0]->m_sChosenItem), c.kept);
    }
}
