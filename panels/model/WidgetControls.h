// The eight kinds of control, as far as the model needs them: their type, factory, defaults set
// at construction and their own layouts. Drawing and the mouse come with the window side.
#pragma once

#include "panels/model/WidgetCtl.h"

// Clusters: a raised border, no value strip, the label on top and a free band as high as the
// label at the bottom; the root cluster's frame starts at the panel's origin.
class CWClusterCtl : public CWidgetCtl {
public:
    explicit CWClusterCtl(CWidget* widget);
    int GetType() const override { return kWidgetCluster; }
    CWidgetCtlFactory* GetFactory() const override;
    void SetRect(int32_t x, int32_t y, int32_t width, int32_t height) override;
};

class CWButton : public CWidgetCtl {
public:
    explicit CWButton(CWidget* widget);
    int GetType() const override { return kWidgetButton; }
    CWidgetCtlFactory* GetFactory() const override;
};

class CWKnob : public CWidgetCtl {
public:
    explicit CWKnob(CWidget* widget);
    int GetType() const override { return kWidgetKnob; }
    CWidgetCtlFactory* GetFactory() const override;
};

class CWSlider : public CWidgetCtl {
public:
    explicit CWSlider(CWidget* widget);
    int GetType() const override { return kWidgetSlider; }
    CWidgetCtlFactory* GetFactory() const override;
};

class CWLed : public CWidgetCtl {
public:
    explicit CWLed(CWidget* widget);
    int GetType() const override { return kWidgetLed; }
    CWidgetCtlFactory* GetFactory() const override;
};

class CWMeter : public CWidgetCtl {
public:
    explicit CWMeter(CWidget* widget);
    int GetType() const override { return kWidgetMeter; }
    CWidgetCtlFactory* GetFactory() const override;
};

// Texts and images use the whole rectangle (less a border for texts) as their body.
class CWText : public CWidgetCtl {
public:
    explicit CWText(CWidget* widget);
    int GetType() const override { return kWidgetText; }
    CWidgetCtlFactory* GetFactory() const override;
    void SetRect(int32_t x, int32_t y, int32_t width, int32_t height) override;
};

class CWImage : public CWidgetCtl {
public:
    explicit CWImage(CWidget* widget) : CWidgetCtl(widget) {}
    int GetType() const override { return kWidgetImage; }
    CWidgetCtlFactory* GetFactory() const override;
    void SetRect(int32_t x, int32_t y, int32_t width, int32_t height) override;
};
