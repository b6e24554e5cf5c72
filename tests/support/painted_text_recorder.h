#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <climits>
#include <optional>
#include <vector>

namespace orsel::test {

// A text that a widget paints by hand, as its painter hands it on: its font, where its ink lies
// and the clip the painter had then, both in the coordinates of the widget rendered.
struct PaintedText {
    QString text;
    QFont font;
    QRectF ink;
    std::optional<QRectF> clip;
};

// A device that draws nothing and keeps every run of text painted on it.
class TextRecordingDevice final : public QPaintDevice {
public:
    explicit TextRecordingDevice(QSize size) : m_size(size) {}

    [[nodiscard]] QPaintEngine* paintEngine() const override { return &m_engine; }
    [[nodiscard]] const std::vector<PaintedText>& texts() const { return m_engine.texts; }

protected:
    [[nodiscard]] int metric(PaintDeviceMetric metric) const override
    {
        constexpr int kDpi = 96;
        switch (metric) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmWidthMM:
            return m_size.width() * 254 / (10 * kDpi);
        case PdmHeightMM:
            return m_size.height() * 254 / (10 * kDpi);
        case PdmNumColors:
            return INT_MAX;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return kDpi;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return static_cast<int>(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    class Engine final : public QPaintEngine {
    public:
        Engine() : QPaintEngine(QPaintEngine::AllFeatures) {}

        std::vector<PaintedText> texts;

        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        [[nodiscard]] Type type() const override { return QPaintEngine::User; }
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
        // The base class draws each polygon form through the other; without these a painted
        // ellipse or line never returns.
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
        void drawPath(const QPainterPath&) override {}

        void drawTextItem(const QPointF& at, const QTextItem& item) override
        {
            const QString text = item.text();
            const QTransform toDevice = painter()->combinedTransform();
            const QRectF ink = QFontMetricsF(item.font()).tightBoundingRect(text).translated(at);
            std::optional<QRectF> clip;
            if (painter()->hasClipping())
                clip = toDevice.mapRect(painter()->clipBoundingRect());
            texts.push_back(PaintedText{text, item.font(), toDevice.mapRect(ink), clip});
        }
    };

    QSize m_size;
    mutable Engine m_engine;
};

// Renders widget as QWidget::render does with flags (by default the widget alone, without its
// children or its ground) and answers the texts it painted.
[[nodiscard]] inline std::vector<PaintedText> paintedTexts(QWidget* widget,
                                                           QWidget::RenderFlags flags = QWidget::RenderFlags())
{
    TextRecordingDevice device(widget->size());
    widget->render(&device, QPoint(), QRegion(), flags);
    return device.texts();
}

}  // namespace orsel::test
