#include "core/report/DisplayPictureSvg.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string_view>

#include "core/analysis/ChartSvg.h"
#include "core/app/Experiment.h"
#include "core/display/CalibrationBars.h"
#include "core/display/ChannelScales.h"
#include "core/display/TraceGeometry.h"
#include "core/display/TracePoints.h"
#include "core/numbers/NumberFormat.h"
#include "core/text/Printable.h"
#include "core/text/Utf8.h"

namespace talvane {

namespace {

// The type, as the window's: 8-point Arial for names, bars and the time labels (bold), 7-point
// for the scales, at 96 pixels per inch.
struct Type {
    double Size;     // pixels per em
    double PerChar;  // estimated advance of a character, ems: wide enough for digits and units
    bool Bold;

    int LineHeight() const { return static_cast<int>(std::ceil(Size * 1.2)); }
    // From the top of a line to its baseline.
    double Ascent() const { return Size * 0.905; }
    int Width(std::string_view text) const {
        return static_cast<int>(
            std::ceil(static_cast<double>(VisibleLength(text)) * PerChar * Size));
    }
};
constexpr Type kNameType{8 * 96.0 / 72, 0.6, false};
constexpr Type kTimeLabelType{8 * 96.0 / 72, 0.65, true};
constexpr Type kScaleType{7 * 96.0 / 72, 0.6, false};

constexpr const char* kFontFamily = "Arial, Helvetica, sans-serif";

std::string Number(int v) {
    return FormatNumbers("%d", {v}, '.');
}

// A pixel's centre: a one-pixel line through it covers the pixel, as the window draws it.
std::string Centre(int v) {
    return FormatNumbers("%.1f", {v + 0.5}, '.');
}

std::string Decimal(double v) {
    return FormatNumbers("%.2f", {v}, '.');
}

std::string ColourText(Rgb c) {
    return "rgb(" + Number(c.Red) + "," + Number(c.Green) + "," + Number(c.Blue) + ")";
}

// Outside text as it may stand in the picture.
std::string SafeText(std::string_view text) {
    return HtmlText(Printable(text));
}

// A line of one pixel from pixel (x1, y1) to pixel (x2, y2), both included.
std::string Line(int x1, int y1, int x2, int y2) {
    return "<line x1=\"" + Centre(x1) + "\" y1=\"" + Centre(y1) + "\" x2=\"" + Centre(x2) +
           "\" y2=\"" + Centre(y2) + "\"/>\n";
}

// A line of text whose box's top is `top`: `anchor` is start, middle or end of the text at x.
// A white halo stands for the window's white box behind it.
std::string Text(const Type& type, double x, int top, const char* anchor, std::string_view text,
                 const char* colour = "black", bool halo = false) {
    std::string svg = "<text x=\"" + Decimal(x) + "\" y=\"" + Decimal(top + type.Ascent()) +
                      "\" text-anchor=\"" + anchor + "\" font-size=\"" + Decimal(type.Size) +
                      "\" fill=\"" + colour + "\"";
    if (type.Bold)
        svg += " font-weight=\"bold\"";
    svg += halo ? " stroke=\"white\" stroke-width=\"3\" stroke-linejoin=\"round\" "
                  "paint-order=\"stroke\""
                : " stroke=\"none\"";
    return svg + ">" + SafeText(text) + "</text>\n";
}

// Where everything of a picture goes, as the window lays out its picture.
struct PictureLayout {
    PictureSignalBars Bars;  // Bars.Margin is the trace area's left edge
    int Width = 0, Height = 0;
    int ChannelCount = 0;
    ChannelViews Channels;  // laid out on the trace area, in its own coordinates
};

std::optional<PictureLayout> LayOutPicture(int width, int height, const Experiment& experiment,
                                           const ChannelViews& views) {
    PictureLayout layout;
    layout.Height = height - kPictureLabelGap - kTimeLabelType.LineHeight();
    if (width <= 0 || layout.Height <= 0)
        return std::nullopt;
    layout.ChannelCount = PictureChannelCount(experiment);
    layout.Channels = views;
    layout.Bars =
        LayOutPictureSignalBars(experiment, views, layout.ChannelCount, width, layout.Height,
                                [](const std::string& label) { return kNameType.Width(label); });
    layout.Width = width - layout.Bars.Margin;
    LayoutChannels(layout.Channels, layout.ChannelCount, layout.Width, layout.Height);
    return layout;
}

// The records: the others in aqua, then the current one in blue, each channel clipped to its
// frame. Returns the colour of the last trace drawn.
Rgb DrawRecords(std::string& svg, const PictureLayout& layout, const Experiment& experiment,
                const PictureRecords& records, Rgb lastColour) {
    const TFileHeader& header = experiment.FileHeader;
    std::array<TracePoints, kMaxChannels> tracePoints;
    auto drawRecord = [&](int recordNum, Rgb colour) {
        const std::optional<Record> record =
            recordNum >= 1 ? experiment.ReadRecord(recordNum) : std::nullopt;
        if (!record)
            return false;
        svg += "<g stroke=\"" + ColourText(colour) + "\">\n";
        for (int ch = 0; ch < std::min(layout.ChannelCount, header.NumChannels); ++ch) {
            svg += "<g clip-path=\"url(#frame" + Number(ch) + ")\">\n";
            const ChannelSamples samples{record->Samples, header.NumChannels,
                                         experiment.Channel[ch].SampleOffset, header.NumSamples};
            tracePoints[ch].Trace(ChannelTraceFrame(layout.Channels[ch], PixelRounding::Distances),
                                  samples, TraceDetail::EverySample, [&svg](TraceRun run) {
                                      svg += "<polyline points=\"";
                                      for (size_t i = 0; i < run.size(); ++i) {
                                          svg += FormatNumbers(i == 0 ? "%d,%d" : " %d,%d",
                                                               {run[i].x, run[i].y}, '.');
                                      }
                                      svg += "\"/>\n";
                                  });
            svg += "</g>\n";
        }
        svg += "</g>\n";
        return true;
    };
    for (int recordNum : records.Others) {
        if (recordNum != records.Current && drawRecord(recordNum, kAqua))
            lastColour = kAqua;
    }
    if (drawRecord(records.Current, kBlue))
        lastColour = kBlue;
    return lastColour;
}

// The scales of one channel, as the display draws them with its records.
std::string ChannelScalesSvg(const PictureLayout& layout, const Experiment& experiment, int ch) {
    const ScaleTextMetrics metrics{kScaleType.LineHeight(),
                                   [](const std::string& text) { return kScaleType.Width(text); }};
    const ChannelScaleMarks marks =
        LayOutChannelScales(experiment.Channel[ch], layout.Channels[ch],
                            experiment.CurrentRecord.Header.SampleInterval * 1000.0,
                            experiment.decimalSeparator(), metrics);
    if (marks.Signal.empty() && marks.Time.empty())
        return {};
    const std::string colour = ColourText(kScaleColour);
    std::string svg = "<g stroke=\"" + colour + "\">\n";
    for (const auto* scale : {&marks.Signal, &marks.Time}) {
        for (const ScaleMark& mark : *scale)
            svg += Line(mark.From.x, mark.From.y, mark.To.x, mark.To.y);
    }
    svg += "</g>\n";
    for (const ScaleMark& mark : marks.Signal) {
        svg += Text(kScaleType, mark.Label->Right() + 1, mark.Label->Top, "end", mark.Label->Text,
                    colour.c_str(), true);
    }
    for (const ScaleMark& mark : marks.Time) {
        if (mark.Label) {
            svg += Text(kScaleType, mark.Label->Left + mark.Label->Width / 2.0, mark.Label->Top,
                        "middle", mark.Label->Text, colour.c_str(), true);
        }
    }
    return svg;
}

// A signal bar in the left margin, its top end `bar.Length` pixels above its bottom end on the
// frame's lowest row, with end ticks and its label to its left.
std::string SignalBarSvg(const PictureLayout& layout, int ch) {
    const CalibrationBar& bar = *layout.Bars.Bars[ch];
    const int x = layout.Bars.Margin - kPictureBarGap - kPictureBarTick - 1;
    const int y1 = layout.Channels[ch].Bottom - 1;
    const int y2 = y1 - bar.Length;
    const int top = (y1 + y2) / 2 - kNameType.LineHeight() / 2;
    return Line(x, y1, x, y2) + Line(x - kPictureBarTick, y1, x + kPictureBarTick, y1) +
           Line(x - kPictureBarTick, y2, x + kPictureBarTick, y2) +
           Text(kNameType, x - kPictureBarTick - kPictureBarGap, top, "end",
                layout.Bars.Labels[ch]);
}

// The time bar in the strip of time labels, centred between them, with end ticks and its
// label to its right; left out when it has no room.
std::string TimeBarSvg(const PictureLayout& layout, const Experiment& experiment, int stripTop,
                       int leftLabelWidth, int rightLabelWidth) {
    const char separator = experiment.decimalSeparator();
    const int from = layout.Bars.Margin + leftLabelWidth + 2 * kPictureBarGap;
    const int to = layout.Bars.Margin + layout.Width - rightLabelWidth - 2 * kPictureBarGap;
    const int shortest = ShortestPictureBar(layout.Width);
    auto fit = [&](const std::string& label) {
        return TimeBar(layout.Channels[0], PictureInterval(experiment), experiment.Model.dt,
                       shortest, to - from - kPictureBarGap - kNameType.Width(label));
    };
    std::optional<CalibrationBar> bar = fit(TimeBarLabel(kTimeBarMs, separator));
    if (!bar)
        return {};
    std::string label = TimeBarLabel(bar->Value, separator);
    if (std::optional<CalibrationBar> refitted = fit(label); refitted && *refitted != *bar) {
        bar = refitted;
        label = TimeBarLabel(bar->Value, separator);
    }
    const int width = bar->Length + kPictureBarGap + kNameType.Width(label);
    if (width > to - from)
        return {};
    const int x1 = from + (to - from - width) / 2;
    const int x2 = x1 + bar->Length;
    const int y = stripTop + kNameType.LineHeight() / 2;
    return Line(x1, y, x2, y) + Line(x1, y - kPictureBarTick, x1, y + kPictureBarTick) +
           Line(x2, y - kPictureBarTick, x2, y + kPictureBarTick) +
           Text(kNameType, x2 + kPictureBarGap, stripTop, "start", label);
}

}  // namespace

PictureRecords DisplayedPictureRecords(const Experiment& experiment) {
    PictureRecords records;
    const TDisplayedRecords& list = experiment.DisplayedRecords;
    records.Current = list.CurrentRecord;
    for (int i = 0; i < TDisplayedRecords::kSlots && list.Records[i] > 0; ++i) {
        if (list.Markers[i] == TDisplayedRecords::Current)
            records.Current = list.Records[i];
    }
    for (int i = 0; i < TDisplayedRecords::kSlots && list.Records[i] > 0; ++i) {
        if (list.Records[i] != records.Current)
            records.Others.push_back(list.Records[i]);
    }
    return records;
}

std::string DisplayPictureSvg(const Experiment& experiment, const ChannelViews& views, int width,
                              int height) {
    return DisplayPictureSvg(experiment, views, width, height, DisplayedPictureRecords(experiment),
                             "Membrane potential display");
}

std::string DisplayPictureSvg(const Experiment& experiment, const ChannelViews& views, int width,
                              int height, const PictureRecords& records, std::string_view name) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + Number(width) +
                      "\" height=\"" + Number(height) + "\" viewBox=\"0 0 " + Number(width) + " " +
                      Number(height) + "\" role=\"img\" aria-label=\"" + HtmlText(name) +
                      "\">\n<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    const std::optional<PictureLayout> laidOut = LayOutPicture(width, height, experiment, views);
    if (!laidOut || laidOut->Width <= 0)
        return svg + "</svg>\n";
    const PictureLayout& layout = *laidOut;
    const ChannelView& channel0 = layout.Channels[0];

    // What the display shows, on the trace area as on the display's own image.
    svg += "<defs>\n";
    for (int ch = 0; ch < layout.ChannelCount; ++ch) {
        const ChannelView& c = layout.Channels[ch];
        svg += "<clipPath id=\"frame" + Number(ch) + "\"><rect x=\"" + Number(c.Left) + "\" y=\"" +
               Number(c.Top) + "\" width=\"" + Number(c.Right - c.Left + 1) + "\" height=\"" +
               Number(c.Bottom - c.Top + 1) + "\"/></clipPath>\n";
    }
    svg += "</defs>\n<g transform=\"translate(" + Number(layout.Bars.Margin) +
           " 0)\" font-family=\"" + kFontFamily + "\">\n";
    // Trace points name pixels: the half-pixel shift puts a line through their centres.
    svg +=
        "<g transform=\"translate(0.5 0.5)\" fill=\"none\" stroke-width=\"1\" "
        "stroke-linecap=\"square\" stroke-linejoin=\"miter\">\n";
    const Rgb lastColour = DrawRecords(svg, layout, experiment, records, views[0].Color);
    svg += "</g>\n";
    for (int ch = 0; ch < layout.ChannelCount; ++ch) {
        const ChannelView& c = layout.Channels[ch];
        const int top = TruncToInt((static_cast<double>(c.Top) + c.Bottom) / 2);
        // " " + the name, as the display writes it: the blank as a space's width of Arial.
        svg += Text(kNameType, c.Left + 0.28 * kNameType.Size, top, "start",
                    experiment.Channel[ch].ChannelName, "black", true);
    }
    if (experiment.FileHeader.NumRecords >= 1) {
        for (int ch = 0; ch < layout.ChannelCount; ++ch)
            svg += ChannelScalesSvg(layout, experiment, ch);
    }
    if (const std::optional<int> row = BaselineRow(channel0)) {
        // One pixel on, one off, from the frame's left edge to its right edge.
        svg += "<line x1=\"" + Number(channel0.Left) + "\" y1=\"" + Centre(*row) + "\" x2=\"" +
               Number(channel0.Right + 1) + "\" y2=\"" + Centre(*row) + "\" stroke=\"" +
               ColourText(lastColour) + "\" stroke-width=\"1\" stroke-dasharray=\"1 1\"/>\n";
    }
    svg += "</g>\n<g font-family=\"" + std::string(kFontFamily) +
           "\" stroke-width=\"1\" stroke-linecap=\"square\">\n<g stroke=\"black\">\n";

    // The signal bars in the left margin.
    for (int ch = 0; ch < layout.ChannelCount; ++ch) {
        if (layout.Bars.Bars[ch])
            svg += SignalBarSvg(layout, ch);
    }
    // Under the traces, the times of the first and last sample shown and the time bar.
    const std::string first = PictureTimeLabel(experiment, channel0.xMin);
    const std::string last = PictureTimeLabel(experiment, channel0.xMax);
    const int stripTop = layout.Height + kPictureLabelGap;
    svg += TimeBarSvg(layout, experiment, stripTop, kTimeLabelType.Width(first),
                      kTimeLabelType.Width(last));
    svg += "</g>\n";
    svg += Text(kTimeLabelType, layout.Bars.Margin, stripTop, "start", first);
    svg += Text(kTimeLabelType, width, stripTop, "end", last);
    return svg + "</g>\n</svg>\n";
}

int PictureChannelCount(const Experiment& experiment) {
    return std::clamp(static_cast<int>(experiment.FileHeader.NumChannels), 1, kMaxChannels);
}

float PictureInterval(const Experiment& experiment) {
    float interval = experiment.CurrentRecord.Header.SampleInterval;
    if (!(std::isfinite(interval) && interval > 0))
        interval = experiment.FileHeader.SampleInterval;
    return interval;
}

std::string PictureTimeLabel(const Experiment& experiment, double sampleIndex) {
    std::string text = FormatNumbers("%5.4g ms", {sampleIndex * PictureInterval(experiment) * 1000},
                                     experiment.decimalSeparator());
    text.erase(0, text.find_first_not_of(' '));
    return text;
}

namespace {

// A label with its runs of white space made single blanks and none at its ends.
std::string Simplified(std::string_view text) {
    std::string out;
    for (char c : text) {
        const bool blank = c == ' ' || (c >= '\t' && c <= '\r');
        if (blank && (out.empty() || out.back() == ' '))
            continue;
        out += blank ? ' ' : c;
    }
    if (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

}  // namespace

PictureSignalBars LayOutPictureSignalBars(const Experiment& experiment,
                                          const ChannelViews& channels, int channelCount, int width,
                                          int height,
                                          const std::function<int(const std::string&)>& textWidth) {
    PictureSignalBars bars;
    ChannelViews laidOut = channels;
    // The signal scales follow the height alone: the bars are chosen before the width is known.
    LayoutChannels(laidOut, channelCount, width, height);
    int labelWidth = -1;
    for (int ch = 0; ch < channelCount; ++ch) {
        const ChannelView& view = laidOut[ch];
        const TChannel& channel = experiment.Channel[ch];
        const int extent = view.Bottom - view.Top - 1;
        bars.Bars[ch] = SignalBar(channel, view, ShortestPictureBar(extent), extent);
        if (!bars.Bars[ch])
            continue;
        bars.Labels[ch] = Simplified(
            SignalBarLabel(channel, bars.Bars[ch]->Value, experiment.decimalSeparator()));
        labelWidth = std::max(labelWidth, textWidth(bars.Labels[ch]));
    }
    bars.Margin = labelWidth < 0 ? 0 : labelWidth + 3 * kPictureBarGap + 2 * kPictureBarTick + 1;
    if (bars.Margin >= width / 2)
        bars = {};
    return bars;
}

}  // namespace talvane
