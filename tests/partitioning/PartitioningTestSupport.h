// Helpers of the partition tests: a visitor that records what a query reports and an immediate
// renderer that records the boxes it is asked to draw.
#pragma once

#include "maths/ImRenderer.h"
#include "partitioning/Partitioning.h"

#include <algorithm>
#include <vector>

struct CCollect
{
    std::vector<qIPartitioningAgent*> m_vFound;
    qSPartitioningVisitor m_oVisitor{this, &OnAgent};

    static void OnAgent(void* context, qIPartitioningTraverser*, qIPartitioningAgent* agent)
    {
        static_cast<CCollect*>(context)->m_vFound.push_back(agent);
    }
    // The reports sorted, so that partitions reporting in different orders compare equal.
    std::vector<qIPartitioningAgent*> Sorted() const
    {
        std::vector<qIPartitioningAgent*> v = m_vFound;
        std::sort(v.begin(), v.end());
        return v;
    }
};

class CRecordingRenderer : public qCImRenderer
{
public:
    struct SBox
    {
        qSImBoxDesc m_oDesc;
        qSImDrawParams m_oParams;
    };
    std::vector<SBox> m_vBoxes;

    void DrawBox(const qSImBoxDesc& box, const qSImDrawParams& params) override { m_vBoxes.push_back({box, params}); }
};
