#pragma once

#include <span>

#include "core/datafile/DataRecords.h"
#include "core/datafile/Record.h"
#include "core/display/ChannelView.h"

namespace talvane {

// Fits `views` to the records a report draws: each channel spans the records' samples and the
// levels they reach, a tenth of that more above and below (at least 4 levels), within the
// converter's range, as Zoom In on them would show them; a display zoomed out shows an
// end-plate potential a few pixels tall. A channel without samples shows the full range.
void FitReportViews(ChannelViews& views, const TFileHeader& header, const ChannelTable& channels,
                    std::span<const Record> records);

}  // namespace talvane
