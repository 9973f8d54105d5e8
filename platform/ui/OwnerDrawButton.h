// A push button that its owner paints (the bitmap buttons of the preset row).
#pragma once

#include "platform/ui/Window.h"

#include <QPushButton>
#include <functional>

class COwnerDrawButton : public QPushButton {
public:
    using DrawFn = std::function<void(const COwnerDrawItem&)>;
    COwnerDrawButton(QWidget* parent, DrawFn draw) : QPushButton(parent), m_draw(std::move(draw)) {}

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    DrawFn m_draw;
};
