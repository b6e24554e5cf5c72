#pragma once

#include "core/presentation/app_colors.h"
#include "core/presentation/widgets/orsel_bim_loading_indicator.h"

#include <QFont>
#include <QPointer>
#include <QPushButton>

namespace orsel {

// The look of a filled button that can show the loading dots in place of its label.
struct BusyButtonStyle {
    QRgb background = colors::kPrimary;
    QRgb text = colors::kWhite;
    QRgb disabledBackground = colors::kPrimaryDisabled;
    QRgb disabledText = colors::kWhite;
    qreal textSize = 16;
    QFont::Weight weight = QFont::Bold;
    qreal radius = 12;
    int height = 56;
    QRgb indicatorColor = colors::kWhite;
    qreal indicatorSize = 22;
};

// The primary button of the sign-in, password, space-setup and terms screens.
inline const BusyButtonStyle kPrimaryBusyButtonStyle{};

// A filled button whose label gives way to the loading dots while its action runs. Use it for the
// one main action of a form; the caller decides when it is enabled.
class BusyButton final : public QPushButton {
    Q_OBJECT

public:
    BusyButton(const QString& label, const BusyButtonStyle& style, QWidget* parent = nullptr);

    [[nodiscard]] bool isBusy() const { return m_indicator != nullptr; }
    // Busy: the label is hidden and the dots run in its place.
    void setBusy(bool busy);
    void setLabel(const QString& label);
    [[nodiscard]] QString label() const { return m_label; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeIndicator();

    BusyButtonStyle m_style;
    QString m_label;
    QPointer<OrselBimLoadingIndicator> m_indicator;
};

}  // namespace orsel
