#include "core/report/DisplayPictureSvg.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "core/app/Experiment.h"
#include "core/datafile/DataFile.h"
#include "core/display/TraceGeometry.h"
#include "core/display/TracePoints.h"
#include "support/FakePrompter.h"

namespace talvane {
namespace {

// An element of the picture: its name, attributes and text, with its children.
struct Element {
    std::string Name;
    std::map<std::string, std::string> Attributes;
    std::string Text;
    std::vector<Element> Children;
};

// Parses the picture as XML, strictly enough that a browser's parser would take it: every
// element closed in order, attributes quoted, no '<' in text or values, only the five
// entities and no control characters. Empty (with a failure) when the text is not such.
std::optional<Element> ParseXml(const std::string& text) {
    std::vector<Element> open{Element{}};
    size_t i = 0;
    auto fail = [&](const std::string& why) {
        ADD_FAILURE() << why << " at " << i << ": " << text.substr(i, 60);
        return std::nullopt;
    };
    auto decode = [&](const std::string& raw, std::string& out) {
        static const std::map<std::string, char> entities{
            {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"#39", '\''}};
        for (size_t k = 0; k < raw.size(); ++k) {
            const unsigned char c = static_cast<unsigned char>(raw[k]);
            if ((c < 0x20 && c != '\n' && c != '\t') || c == '<' || c == 0x7f)
                return false;
            if (c != '&') {
                out += raw[k];
                continue;
            }
            const size_t end = raw.find(';', k);
            if (end == std::string::npos || !entities.contains(raw.substr(k + 1, end - k - 1)))
                return false;
            out += entities.at(raw.substr(k + 1, end - k - 1));
            k = end;
        }
        return true;
    };
    static const std::regex attribute(R"(^\s+([A-Za-z][A-Za-z0-9:-]*)="([^"]*)\")");
    while (i < text.size()) {
        if (text[i] != '<') {
            const size_t end = text.find('<', i);
            if (!decode(text.substr(i, end - i), open.back().Text))
                return fail("bad text");
            i = end == std::string::npos ? text.size() : end;
            continue;
        }
        if (text.compare(i, 2, "</") == 0) {
            const size_t end = text.find('>', i);
            if (end == std::string::npos || open.size() < 2 ||
                text.substr(i + 2, end - i - 2) != open.back().Name)
                return fail("unbalanced close");
            Element done = std::move(open.back());
            open.pop_back();
            open.back().Children.push_back(std::move(done));
            i = end + 1;
            continue;
        }
        Element element;
        size_t k = i + 1;
        while (k < text.size() && (std::isalnum(static_cast<unsigned char>(text[k])) != 0))
            ++k;
        element.Name = text.substr(i + 1, k - i - 1);
        if (element.Name.empty())
            return fail("no name");
        std::smatch match;
        std::string rest = text.substr(k);
        while (std::regex_search(rest, match, attribute)) {
            std::string value;
            if (!decode(match[2].str(), value) || element.Attributes.contains(match[1].str()))
                return fail("bad attribute");
            element.Attributes[match[1].str()] = value;
            k += static_cast<size_t>(match.length(0));
            rest = text.substr(k);
        }
        if (text.compare(k, 2, "/>") == 0) {
            open.back().Children.push_back(std::move(element));
            i = k + 2;
        } else if (text.compare(k, 1, ">") == 0) {
            open.push_back(std::move(element));
            i = k + 1;
        } else {
            return fail("bad tag");
        }
    }
    if (open.size() != 1 || open[0].Children.size() != 1)
        return fail("not one root");
    return std::move(open[0].Children[0]);
}

void Visit(const Element& e, const std::function<void(const Element&, const Element*)>& f,
           const Element* parent = nullptr) {
    f(e, parent);
    for (const Element& child : e.Children)
        Visit(child, f, &e);
}

std::vector<std::string> Texts(const Element& root) {
    std::vector<std::string> texts;
    Visit(root, [&](const Element& e, const Element*) {
        if (e.Name == "text")
            texts.push_back(e.Text);
    });
    return texts;
}

std::vector<PixelPoint> Points(const std::string& text) {
    std::vector<PixelPoint> points;
    static const std::regex pair(R"((-?\d+),(-?\d+))");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pair);
         it != std::sregex_iterator(); ++it)
        points.push_back({std::stoi((*it)[1].str()), std::stoi((*it)[2].str())});
    return points;
}

// The polylines of the record groups drawn in `colour`, in order.
std::vector<std::vector<PixelPoint>> Polylines(const Element& root, const std::string& colour) {
    std::vector<std::vector<PixelPoint>> runs;
    Visit(root, [&](const Element& e, const Element*) {
        if (e.Name != "g" || e.Attributes.count("stroke") == 0 ||
            e.Attributes.at("stroke") != colour)
            return;
        Visit(e, [&](const Element& line, const Element*) {
            if (line.Name == "polyline")
                runs.push_back(Points(line.Attributes.at("points")));
        });
    });
    return runs;
}

class DisplayPictureSvgTest : public ::testing::Test {
  protected:
    testing::FakePrompter prompter;
    Experiment experiment{prompter, '.'};
    ChannelViews views;

    void SetUp() override {
        float duration = 0.012f;
        ASSERT_TRUE(experiment.NewExperiment(duration));
        for (ChannelView& view : views)
            view = DefaultChannelView(experiment.FileHeader.NumSamples);
    }

    // Stores a record of samples 10 us apart whose sample i is level(i), shows it as the
    // current record and lists it on the display.
    void AddRecord(const std::function<int(int)>& level) {
        TFileHeader& header = experiment.FileHeader;
        for (int i = 0; i < header.NumSamples; ++i)
            experiment.SweepBuffer[i] = static_cast<int16_t>(level(i));
        TRecordHeader record;
        record.Status = "ACCEPTED";
        record.RecType = "TEST";
        record.SampleInterval = 1e-5f;
        record.ChannelVoltageRange = {0.15f, 0.15f};  // 0.0732 mV per level, as every sweep
        const int n = header.NumRecords + 1;
        record.Number = static_cast<float>(n);
        ASSERT_TRUE(SaveRecord(header, record, n, experiment.SweepBuffer));
        header.NumRecords = n;
        ASSERT_TRUE(experiment.MakeCurrentRecord(n));
        experiment.DisplayedRecords.UpdateDisplayedRecords(n);
    }

    Element Picture(int width, int height) {
        const std::optional<Element> root =
            ParseXml(DisplayPictureSvg(experiment, views, width, height));
        return root.value_or(Element{});
    }
};

TEST_F(DisplayPictureSvgTest, AnEmptyExperimentGivesAWhitePictureOfTheSizeAsked) {
    for (auto [width, height] : {std::pair{640, 400}, {30, 20}, {0, 0}, {-5, 7}}) {
        const Element root = Picture(width, height);
        ASSERT_EQ(root.Name, "svg") << width << "x" << height;
        EXPECT_EQ(root.Attributes.at("width"), std::to_string(std::max(width, 0)));
        EXPECT_EQ(root.Attributes.at("height"), std::to_string(std::max(height, 0)));
        ASSERT_FALSE(root.Children.empty());
        EXPECT_EQ(root.Children[0].Name, "rect");
        EXPECT_EQ(root.Children[0].Attributes.at("fill"), "white");
        EXPECT_TRUE(Polylines(root, "rgb(0,0,255)").empty());
    }
}

TEST_F(DisplayPictureSvgTest, TheCurrentRecordIsTheTracePointsOfEverySampleInItsFrame) {
    // Level 0 (0 mV), then 100 samples above the top of the range, then -500.
    const auto level = [](int i) { return i < 500 ? 0 : i < 600 ? 3000 : -500; };
    AddRecord(level);
    const Element root = Picture(640, 400);
    const std::vector<std::vector<PixelPoint>> drawn = Polylines(root, "rgb(0,0,255)");

    // The frame the picture declares for channel 0 (its clip path), laid out as the display
    // lays out an area of that size.
    const Element* clip = nullptr;
    Visit(root, [&](const Element& e, const Element* parent) {
        if (e.Name == "rect" && parent != nullptr && parent->Name == "clipPath" &&
            parent->Attributes.at("id") == "frame0")
            clip = &e;
    });
    ASSERT_NE(clip, nullptr);
    ChannelViews laidOut = views;
    LayoutChannels(laidOut, 1, std::stoi(clip->Attributes.at("width")) - 1,
                   std::stoi(clip->Attributes.at("height")) - 1);
    const ChannelView& frame = laidOut[0];
    std::vector<int16_t> samples(1024);
    for (int i = 0; i < 1024; ++i)
        samples[static_cast<size_t>(i)] = static_cast<int16_t>(level(i));
    EXPECT_EQ(drawn, TraceRuns(ChannelTraceFrame(frame, PixelRounding::Distances),
                               {samples, 1, 0, 1024}, TraceDetail::EverySample));

    // What a student sees: the trace starts on the 0 mV line at the left edge, goes up to the
    // top edge, lifts the pen along it and comes back: two runs, every sample a point.
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].front(), (PixelPoint{frame.Left, *BaselineRow(frame)}));
    EXPECT_EQ(drawn[0].back().y, frame.Top);
    EXPECT_EQ(drawn[1].front().y, frame.Top);
    EXPECT_GE(drawn[1].back().x, frame.Right - 1);
    EXPECT_EQ(drawn[0].size() + drawn[1].size(), 1024u - 98u);
    EXPECT_EQ(experiment.FileHeader.NumRecords, 1);
}

TEST_F(DisplayPictureSvgTest, SuperimposedRecordsComeFirstInAquaThenTheCurrentInBlue) {
    AddRecord([](int) { return -1000; });
    AddRecord([](int) { return 500; });
    const std::string svg = DisplayPictureSvg(experiment, views, 500, 300);
    const size_t aqua = svg.find("stroke=\"rgb(0,255,255)\"");
    const size_t blue = svg.find("stroke=\"rgb(0,0,255)\"");
    ASSERT_NE(aqua, std::string::npos);
    ASSERT_NE(blue, std::string::npos);
    EXPECT_LT(aqua, blue);
    const Element root = Picture(500, 300);
    ASSERT_EQ(Polylines(root, "rgb(0,255,255)").size(), 1u);
    ASSERT_EQ(Polylines(root, "rgb(0,0,255)").size(), 1u);
    // The flat records at their rows: -1000 levels lies below 500 levels.
    EXPECT_GT(Polylines(root, "rgb(0,255,255)")[0][0].y, Polylines(root, "rgb(0,0,255)")[0][0].y);
    // The experiment is left as it was: the current record is still the second.
    EXPECT_EQ(experiment.CurrentRecord.Samples[0], 500);
}

TEST_F(DisplayPictureSvgTest, BarsStandForTheDesignedValuesOrTheSeriesValueThatFits) {
    AddRecord([](int) { return 0; });
    struct Case {
        int Width, Height;
        std::string SignalLabel, TimeLabel;
    };
    // 640 x 400: a frame of 385 rows for 4095 levels of 0.0732 mV: 10 mV is 25 rows (at
    // least a fortieth); 1 ms of 10.23 ms over about 590 columns is 57 columns. 200 x 90: 75
    // rows make 10 mV 2 rows, below the shortest bar of 4 rows: 20 mV (5 rows).
    for (const Case& c : {Case{640, 400, "10 mV", "1.0 ms"}, Case{200, 90, "20 mV", ""}}) {
        const std::vector<std::string> texts = Texts(Picture(c.Width, c.Height));
        EXPECT_NE(std::find(texts.begin(), texts.end(), c.SignalLabel), texts.end())
            << c.Width << "x" << c.Height;
        if (!c.TimeLabel.empty()) {
            EXPECT_NE(std::find(texts.begin(), texts.end(), c.TimeLabel), texts.end()) << c.Width;
        }
        EXPECT_NE(std::find(texts.begin(), texts.end(), "0 ms"), texts.end());
        EXPECT_NE(std::find(texts.begin(), texts.end(), "10.23 ms"), texts.end());
    }
}

TEST_F(DisplayPictureSvgTest, NamesAndUnitsFromAFileCannotBecomeMarkup) {
    AddRecord([](int i) { return i; });
    experiment.Channel[0].ChannelName = "<script>alert(1)</script>&\"'\x01";
    experiment.Channel[0].ChannelUnits = "m<V>";
    const std::string svg = DisplayPictureSvg(experiment, views, 640, 400);
    EXPECT_EQ(svg.find("<script"), std::string::npos);
    EXPECT_EQ(svg.find('\x01'), std::string::npos);
    const std::vector<std::string> texts = Texts(Picture(640, 400));
    EXPECT_NE(std::find(texts.begin(), texts.end(), "<script>alert(1)</script>&\"'\\x01"),
              texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "10 m<V>"), texts.end());
}

}  // namespace
}  // namespace talvane
