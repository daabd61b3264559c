/*
 * Registers the session class and a version function with Embind, so that script can create a
 * session and drive the program through it. A call from the page goes through a name given here to
 * a WebSession method, and the answer comes back as the return value or through the page object
 * passed to the constructor. Embind converts numbers, booleans and strings on the way, while a
 * method that returns val hands over a script object it built itself. The registration runs as the
 * module starts, so script can use these names only once the module is ready.
 */
#include <emscripten/bind.h>

#include <string>

#include "core/app/Version.h"
#include "web/WebSession.h"

// What the page sees of the core: one session class, and the version for the About box.
EMSCRIPTEN_BINDINGS(talvane) {
    // The plus sign turns the lambda, which captures nothing, into a plain function pointer, the
    // form Embind registers. The text is put together anew at each call.
    emscripten::function(
        "versionText", +[]() {
            return "Version " + std::string(talvane::kVersion) + " (" +
                   std::string(talvane::kReleaseDate) + ")";
        });
    using talvane::web::WebSession;
    // The quoted names are what script calls: renaming a C++ method leaves them alone, but
    // changing a quoted name breaks its callers. Those given with class_function are static and
    // are called on Session itself, before any instance exists. Each method is bound as a plain
    // member pointer, which compiles only while the method has no overload. An instance is a C++
    // object, released by calling delete() on its script handle.
    emscripten::class_<WebSession>("Session")
        .constructor<emscripten::val>()
        .function("tick", &WebSession::tick)
        .function("idle", &WebSession::idle)
        .function("unpaced", &WebSession::unpaced)
        .function("seriesRunning", &WebSession::seriesRunning)
        .function("stateName", &WebSession::stateName)
        .function("doSweep", &WebSession::doSweep)
        .function("newExperiment", &WebSession::newExperiment)
        .function("newExperimentWithSequence", &WebSession::newExperimentWithSequence)
        .class_function("maxSequence", &WebSession::maxSequence)
        .function("selectRecord", &WebSession::selectRecord)
        .function("recordPosition", &WebSession::recordPosition)
        .function("resize", &WebSession::resize)
        .function("redraw", &WebSession::redraw)
        .function("pointerMove", &WebSession::pointerMove)
        .function("pointerDown", &WebSession::pointerDown)
        .function("pointerUp", &WebSession::pointerUp)
        .function("stepCursor", &WebSession::stepCursor)
        .function("setStimulus", &WebSession::setStimulus)
        .function("setDurationText", &WebSession::setDurationText)
        .function("durationText", &WebSession::durationText)
        .function("setAmplitudeText", &WebSession::setAmplitudeText)
        .function("setPulseText", &WebSession::setPulseText)
        .function("setIdentLine", &WebSession::setIdentLine)
        .function("enterRecordNote", &WebSession::enterRecordNote)
        .function("fieldText", &WebSession::fieldText)
        .function("sweepCount", &WebSession::sweepCount)
        .function("drugs", &WebSession::drugs)
        .function("drugConcentrationText", &WebSession::drugConcentrationText)
        .function("setDrugConcentration", &WebSession::setDrugConcentration)
        .function("removeAllDrugs", &WebSession::removeAllDrugs)
        .function("ionDialogShown", &WebSession::ionDialogShown)
        .function("ionEnter", &WebSession::ionEnter)
        .function("ionStore", &WebSession::ionStore)
        .function("ionReset", &WebSession::ionReset)
        .function("zoomOpen", &WebSession::zoomOpen)
        .function("zoomPointerMove", &WebSession::zoomPointerMove)
        .function("zoomPointerDown", &WebSession::zoomPointerDown)
        .function("zoomPointerUp", &WebSession::zoomPointerUp)
        .function("zoomStep", &WebSession::zoomStep)
        .function("zoomBox", &WebSession::zoomBox)
        .function("zoomApply", &WebSession::zoomApply)
        .function("zoomOut", &WebSession::zoomOut)
        .function("exerciseCaption", &WebSession::exerciseCaption)
        .function("measurements", &WebSession::measurements)
        .class_function("plotNames", &WebSession::plotNames)
        .function("labReport", &WebSession::labReport)
        .class_function("answerBoxLabels", &WebSession::answerBoxLabels)
        .function("reportRecordsShown", &WebSession::reportRecordsShown)
        .function("statusText", &WebSession::statusText)
        .function("pictureSvg", &WebSession::pictureSvg)
        .function("save", &WebSession::save)
        .function("load", &WebSession::load)
        .function("keepCopy", &WebSession::keepCopy)
        .function("openExercise", &WebSession::openExercise)
        .class_function("recoverQuestion", &WebSession::recoverQuestion)
        .function("recover", &WebSession::recover)
        .function("confirmDiscardUnsaved", &WebSession::confirmDiscardUnsaved)
        .function("numRecords", &WebSession::numRecords)
        .function("unsaved", &WebSession::unsaved);
}
