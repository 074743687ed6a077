// The statistics collector's on-screen readout: a tool UI label in the UI window of the game state
// that owns the collector's scene. The tool UI installs it as the collector's label factory.
#pragma once

#include "game_objects/StatisticsCollectGo.h"

class qCUILabel;
class qCUIWindow;

class qCStatisticsToolLabel final : public qIStatisticsLabel
{
public:
    class qCOwnedLabel;

    // A label placed as a child of parent.
    explicit qCStatisticsToolLabel(qCUIWindow* parent);
    ~qCStatisticsToolLabel() override;
    qCStatisticsToolLabel(const qCStatisticsToolLabel&) = delete;
    qCStatisticsToolLabel& operator=(const qCStatisticsToolLabel&) = delete;

    void SetText(const qCTStringRef<qChar>& text) override;
    void SetColor(const qCColor& colour) override;
    void Close() override;

    qCUILabel* GetLabel() const { return m_pLabel; }

private:
    // Null once closed or once the window tree deleted it.
    qCUILabel* m_pLabel = nullptr;
};

// A label over scene: null when no state on its game's stack owns the scene.
qIStatisticsLabel* CreateStatisticsToolLabel(qCGameScene* scene);
