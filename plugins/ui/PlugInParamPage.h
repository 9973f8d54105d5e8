// The one page of our own that shows any plug-in's parameters: a row per parameter with its
// name (and unit), a check box for a toggle, a list for an enumeration, a spin box for whole
// numbers, and a slider with a number field for the rest (the slider logarithmic where the
// parameter is). A change goes to the plug-in object at once.
#pragma once

#include "platform/ui/PropertyPage.h"

#include <functional>
#include <vector>

class CPlugInObject;

class CPlugInParamPage : public CPropertyPage {
public:
    CPlugInParamPage(CPlugInObject& object, const QString& title);

    // Called after the user changed a value (the remembered preset no longer holds).
    void SetOnChange(std::function<void()> onChange) { m_onChange = std::move(onChange); }
    // Shows the object's values again (after a preset was loaded).
    void Refresh();
    // The control of parameter index (tests click it); null past the last.
    QWidget* GetControl(int index) const;
    // The number field beside a slider; null for other kinds.
    QWidget* GetNumberField(int index) const;

    // Slider positions 0..kSteps, mapped linearly or logarithmically onto the range.
    static constexpr int kSteps = 1000;
    static int ToSlider(float value, float minimum, float maximum, bool logarithmic);
    static float FromSlider(int position, float minimum, float maximum, bool logarithmic);

protected:
    bool OnInitDialog() override;

private:
    struct SRow {
        QWidget* control = nullptr;
        QWidget* number = nullptr;
    };
    void Build();
    void SetValue(int index, float value, QWidget* from);

    CPlugInObject& m_object;
    std::vector<SRow> m_rows;
    std::function<void()> m_onChange;
    bool m_refreshing = false;
};
