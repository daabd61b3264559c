// The page's front end: it wires the controls to the core's session (talvane-core.js, the
// same experiment and sweep state machine as the desktop program's) and answers the core's
// drawing, control and prompter calls. The designed texts are the window's.
import { TraceCanvas } from './display.js';
import { download, readBytes, keptWork, keepWork, forgetWork, parseCsv } from './files.js';

const $ = (id) => document.getElementById(id);
const kTickInterval = 20;  // ms, the designed pace of a live sweep
const kFastSlice = 40;     // ms of fast ticks before the browser may paint
const kKeptName = 'work-in-progress.qel';  // the records the browser's storage keeps

const display = new TraceCanvas($('pbDisplay'));
// The scales' type: small, as the window's 7-point Arial; measured for the core's layout.
const kScaleFont = '9px Arial, Helvetica, sans-serif';
const kScaleLineHeight = 12;
const scaleMeasure = document.createElement('canvas').getContext('2d');
scaleMeasure.font = kScaleFont;
const ui = {
    recordEnabled: true,
    seriesRunning: false,
    stopping: false,
    lastName: 'experiment.qel',
    keptRecords: 0,
    plotName: '',  // the Measurements view's plot ("EPP against Tubocurarine"); empty: chosen by the core
    savedAt: null,  // when the records were last saved or loaded, for the lab report
};

// Text the file can hold: the desktop keeps Latin-1 characters, so others become "?".
const fileText = (text) => text.replace(/[^\x20-\x7e\xa0-\xff]/g, '?');

function updateRecordButton() {
    const button = $('bRecord');
    button.textContent = ui.seriesRunning ? 'Stop' : 'Do Sweep';
    button.disabled = ui.seriesRunning ? ui.stopping : !ui.recordEnabled;
}

// What the core calls.
const page = {
    initDisplay(tMin, tMax) {
        $('lbTMin').textContent = tMin;
        $('lbTMax').textContent = tMax;
    },
    eraseDisplay() {
        display.erase();
    },
    drawRuns(runs, colour) {
        display.drawRuns(runs, colour);
    },
    drawLine(x0, y0, x1, y1, colour, dotted) {
        display.drawLine(x0, y0, x1, y1, colour, dotted);
    },
    xorLine(x0, y0, x1, y1) {
        display.xorLine(x0, y0, x1, y1);
    },
    drawChannelNames(names) {
        const box = $('channelNames');
        box.replaceChildren(...names.map(({ name, x, y }) => {
            const label = document.createElement('span');
            label.textContent = name;
            label.style.left = `${x}px`;
            label.style.top = `${y}px`;
            return label;
        }));
    },
    // The core's scales: each tick on the display, each label (on white) over it.
    drawChannelScales(marks) {
        const labels = [];
        for (const { x0, y0, x1, y1, colour, label } of marks) {
            display.drawLine(x0, y0, x1, y1, colour, false);
            if (!label)
                continue;
            const text = document.createElement('span');
            text.textContent = label.text;
            Object.assign(text.style, {
                font: kScaleFont, left: `${label.left}px`, top: `${label.top}px`,
                width: `${label.width}px`, height: `${label.height}px`, lineHeight: `${label.height}px`,
                textAlign: label.align, color: colour,
            });
            labels.push(text);
        }
        $('channelScales').replaceChildren(...labels);
    },
    scaleTextHeight() {
        return kScaleLineHeight;
    },
    scaleTextWidth(text) {
        return Math.ceil(scaleMeasure.measureText(text).width);
    },
    recordButtonEnabled(enabled) {
        ui.recordEnabled = enabled;
        updateRecordButton();
    },
    recordScroll(min, max, position, enabled) {
        const bar = $('ScrollRecord');
        bar.min = min;
        bar.max = max;
        bar.value = position;
        bar.disabled = !enabled;
    },
    recordNumber(n, total) {
        $('edRecordNum').value = total > 0 ? ` ${n} /${total}` : '';
        if (document.activeElement !== $('edDisplayDuration') && session)
            $('edDisplayDuration').value = session.durationText();
    },
    recordNote() {
        return fileText($('EdRecord').value);
    },
    setRecordNote(note) {
        $('EdRecord').value = note;
    },
    identLine(text) {
        if ($('edIdentLine').value !== text)
            $('edIdentLine').value = text;
    },
    autoErase() {
        return $('ckAutoErase').checked;
    },
    readout(time, value) {
        $('CursorMemo').value = `${time}\n${value}`;
    },
    progress(text, series, stopping) {
        $('statusBar').textContent = text;
        ui.seriesRunning = series;
        ui.stopping = stopping;
        updateRecordButton();
    },
    zeroCursorLabel(column) {
        const label = $('lbZeroCursor');
        label.hidden = column < 0;
        label.style.left = `${column + 1}px`;  // past the display's border
    },
    experimentReset(created) {
        $('CursorMemo').value = '';
        // No cursor line is on the empty display until the next records are drawn.
        $('lbZeroCursor').hidden = true;
        if (!created)
            $('statusBar').textContent = 'Cannot open work file!';
    },
    warn(text) {
        window.alert(text);
    },
    ask(question) {
        return window.confirm(question);
    },
};

let core = null;
let session = null;

function refreshStatus() {
    $('meStatus').value = session.statusText();
}

function pushInputs() {
    session.setDurationText($('edDisplayDuration').value);
    session.setAmplitudeText($('edAmplitude').value);
    session.setPulseText($('edDuration').value);
    session.setStimulus(Number(document.querySelector('input[name=stimulus]:checked').value));
}

// The timer: a tick every 20 ms; while fast sweeps run, ticks back to back in slices that
// leave the browser time to paint and to take a click of "Stop".
const channel = new MessageChannel();
channel.port1.onmessage = () => runTicks();
function schedule() {
    if (session.unpaced())
        channel.port2.postMessage(0);
    else
        setTimeout(runTicks, kTickInterval);
}

function runTicks() {
    const start = performance.now();
    do {
        session.tick();
    } while (session.unpaced() && performance.now() - start < kFastSlice);
    afterTicks();
    schedule();
}

function afterTicks() {
    const idle = session.idle();
    if (idle && !ui.wasIdle)
        refreshStatus();
    ui.wasIdle = idle;
    // Kept as the records grow: after each record at the live pace, after a Fast series at
    // its end (copying the file after each of its sweeps would slow it down).
    const records = session.numRecords();
    if (records !== ui.keptRecords && (idle || !session.unpaced())) {
        ui.keptRecords = records;
        keepWorkInProgress();
    }
}

// The records not yet saved are kept in the browser's storage, to be offered back when the
// page opens again; once saved (or with none left) there is nothing to keep.
// The body's data-kept-records says how many records the storage holds once it has them.
async function keepWorkInProgress() {
    const records = session.numRecords();
    if (!session.unsaved() || records === 0) {
        await forgetWork();
        document.body.dataset.keptRecords = '0';
        return;
    }
    const copy = session.keepCopy(kKeptName);
    if (!copy)
        return;
    await keepWork({ qel: copy.qel, conditions: copy.conditions, records, time: Date.now() });
    document.body.dataset.keptRecords = String(records);
}

// The desktop's question about a work file left behind, and what it does after: the records
// come back unsaved, the caption says "(recovered)" and Save is offered at once. No forgets them.
async function offerKeptWork() {
    const work = await keptWork();
    if (!work || !work.qel)
        return;
    const question = core.Session.recoverQuestion(kKeptName, work.records, work.time / 1000);
    if (!window.confirm(question)) {
        await forgetWork();
        return;
    }
    if (session.recover(kKeptName, work.qel, work.conditions ?? null)) {
        ui.keptRecords = session.numRecords();
        document.body.dataset.keptRecords = String(ui.keptRecords);
        document.title = 'The Talvane - (recovered)';
        refreshStatus();
        saveExperiment();
    }
}

function doSweep() {
    if ($('bRecord').disabled)
        return;
    pushInputs();
    session.doSweep(session.sweepCount($('edSweepCount').value), $('ckFast').checked);
    if (ui.seriesRunning)
        updateRecordButton();
}

function normaliseField(id, kind) {
    const field = $(id);
    field.value = session.fieldText(kind, field.value);
}

function saveExperiment() {
    let name = window.prompt('Save Experiment as', ui.lastName);
    if (name === null || name.trim() === '')
        return;
    name = name.trim().replace(/^.*[\\/]/, '');
    if (!/\.[^.]+$/.test(name))
        name += '.qel';
    const saved = session.save(name);
    if (saved) {
        ui.lastName = name;
        document.title = `The Talvane - ${name}`;
        ui.savedAt = new Date();
        download(name, saved.qel);
        if (saved.conditions)
            download(saved.conditionsName, saved.conditions, 'application/json');
        forgetWork();
    }
    session.redraw();
}

async function loadExperiment(files) {
    const chosen = [...files];
    const qel = chosen.find((f) => !/\.json$/i.test(f.name));
    if (!qel) {
        window.alert('Choose the experiment file (.qel), with or without its conditions file.');
        return;
    }
    const conditions = chosen.find((f) => /\.json$/i.test(f.name));
    const loaded = session.load(qel.name, await readBytes(qel), conditions ? await readBytes(conditions) : null);
    if (loaded) {
        ui.lastName = qel.name;
        ui.savedAt = new Date(qel.lastModified);
        document.title = `The Talvane - ${qel.name}`;
        ui.keptRecords = session.numRecords();
    }
    refreshStatus();
}

// Help: the desktop's help document, in a tab of its own; the single file carries it inside.
function showHelp() {
    const embedded = document.getElementById('helpDocument');
    if (!embedded) {
        window.open('talvane-help.html', '_blank');
        return;
    }
    const url = URL.createObjectURL(new Blob([JSON.parse(embedded.textContent)], { type: 'text/html' }));
    window.open(url, '_blank');
    setTimeout(() => URL.revokeObjectURL(url), 60000);
}

// Export Picture: a name ending in ".svg" gives the core's drawing of the display's picture at
// the display's size (the traces point by point, names, scales, calibration bars and times);
// any other name a PNG of the display as it stands.
function exportPicture() {
    let name = window.prompt('Export Picture as (.png, or .svg for a drawing)',
        ui.lastName.replace(/\.[^.]*$/, '') + '.png');
    if (name === null || name.trim() === '')
        return;
    name = name.trim().replace(/^.*[\\/]/, '');
    if (/\.svg$/i.test(name)) {
        download(name, new TextEncoder().encode(session.pictureSvg(display.width, display.height)),
            'image/svg+xml');
        return;
    }
    if (!/\.png$/i.test(name))
        name += '.png';
    pngOfSvg(session.pictureSvg(display.width, display.height), display.width, display.height)
        .then((png) => download(name, png, 'image/png'))
        .catch((error) => page.warn(`The picture could not be drawn: ${error.message}`));
}

// The core's drawing as PNG pixels: the picture the window exports (names, scales and bars
// with the traces), where the canvas alone holds only the traces.
async function pngOfSvg(svg, width, height) {
    const url = URL.createObjectURL(new Blob([svg], { type: 'image/svg+xml' }));
    try {
        const image = new Image(width, height);
        image.src = url;
        await image.decode();
        const canvas = document.createElement('canvas');
        canvas.width = width;
        canvas.height = height;
        canvas.getContext('2d').drawImage(image, 0, 0, width, height);
        const blob = await new Promise((done) => canvas.toBlob(done, 'image/png'));
        return new Uint8Array(await blob.arrayBuffer());
    } finally {
        URL.revokeObjectURL(url);
    }
}

function buildDrugMenu() {
    const menu = $('drugMenu');
    const items = session.drugs();
    const entries = items.map(({ caption }, index) => [caption, () => editDrug(index)]);
    entries.push(['Remove All Drugs', () => { session.removeAllDrugs(); refreshStatus(); }]);
    for (const [caption, action] of entries) {
        const item = document.createElement('li');
        item.setAttribute('role', 'none');
        const button = document.createElement('button');
        button.type = 'button';
        button.setAttribute('role', 'menuitem');
        button.textContent = caption.replace(/&(.)/g, '$1');
        button.addEventListener('click', () => { closeDrugMenu(); action(); });
        item.append(button);
        menu.append(item);
    }
    menu.addEventListener('keydown', (event) => {
        const buttons = [...menu.querySelectorAll('button')];
        const at = buttons.indexOf(document.activeElement);
        if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
            event.preventDefault();
            const step = event.key === 'ArrowDown' ? 1 : buttons.length - 1;
            buttons[(at + step) % buttons.length].focus();
        } else if (event.key === 'Escape') {
            closeDrugMenu();
            $('mnDrugs').focus();
        }
    });
}

function openDrugMenu() {
    $('drugMenu').hidden = false;
    $('mnDrugs').setAttribute('aria-expanded', 'true');
    $('drugMenu').querySelector('button').focus();
}

function closeDrugMenu() {
    $('drugMenu').hidden = true;
    $('mnDrugs').setAttribute('aria-expanded', 'false');
}

function editDrug(index) {
    const dialog = $('SetDrugFrm');
    const caption = session.exerciseCaption();
    $('lbExercise').hidden = caption === '';
    $('lbExercise').textContent = caption;
    $('lbDrug').textContent = session.drugs()[index].label;
    $('edConc').value = session.drugConcentrationText(index);
    dialog.returnValue = '';
    dialog.onclose = () => {
        if (dialog.returnValue === 'ok')
            session.setDrugConcentration(index, $('edConc').value);
        refreshStatus();
        $('mnDrugs').focus();
    };
    dialog.showModal();
    $('edConc').select();
}

// The Ions dialog: the window's rules live in the core (the session's ion* calls); Enter in an
// external field recomputes the reversal potentials and never closes the dialog.
const kIons = ['Na', 'K', 'Cl', 'Ca', 'Mg'];

function ionFields(row) {
    return ['external', 'internal', 'reversal'].map((part) => $(`ion-${part}-${row}`));
}

function buildIonsDialog() {
    const body = $('ionRows');
    kIons.forEach((ion, row) => {
        const line = document.createElement('tr');
        const heading = document.createElement('th');
        heading.scope = 'row';
        heading.textContent = ion;
        line.append(heading);
        for (const [part, caption] of [['external', 'External'], ['internal', 'Internal'], ['reversal', 'V.Rev']]) {
            const cell = document.createElement('td');
            if (row < 3 || part === 'external') {
                const field = document.createElement('input');
                field.type = 'text';
                field.id = `ion-${part}-${row}`;
                field.readOnly = part !== 'external';
                field.setAttribute('aria-label', `${ion} ${caption}`);
                if (part === 'external') {
                    field.addEventListener('keydown', (event) => {
                        if (event.key !== 'Enter')
                            return;
                        event.preventDefault();
                        showIonTexts(session.ionEnter(readIonTexts()));
                    });
                }
                cell.append(field);
            }
            line.append(cell);
        }
        body.append(line);
    });
    $('bDefault').addEventListener('click', () => showIonTexts(session.ionReset()));
    $('bIonsOK').addEventListener('click', (event) => {
        const fault = session.ionStore(readIonTexts());
        if (fault) {
            event.preventDefault();
            window.alert(fault.message);
            const field = ionFields(fault.row)[0];
            field.focus();
            field.select();
        }
    });
}

function readIonTexts() {
    const texts = { external: [], internal: [], reversal: [] };
    kIons.forEach((ion, row) => {
        const [external, internal, reversal] = ionFields(row);
        texts.external.push(external.value);
        texts.internal.push(internal ? internal.value : '');
        texts.reversal.push(reversal ? reversal.value : '');
    });
    return texts;
}

function showIonTexts(texts) {
    kIons.forEach((ion, row) => {
        const [external, internal, reversal] = ionFields(row);
        external.value = texts.external[row];
        external.readOnly = texts.fixed[row];
        if (internal) {
            internal.value = texts.internal[row];
            reversal.value = texts.reversal[row];
        }
    });
}

function editIons() {
    const caption = session.exerciseCaption();
    $('lbIonsExercise').hidden = caption === '';
    $('lbIonsExercise').textContent = caption;
    showIonTexts(session.ionDialogShown());
    const dialog = $('SetIonsFrm');
    dialog.onclose = () => {
        refreshStatus();
        session.redraw();
        $('Ions1').focus();
    };
    dialog.showModal();
    $('bIonsOK').focus();
}

// "Zoom In": the current record at full scale with a box around the part the display shows;
// the box is dragged by its corners, edges or inside (the core's rules, as the window's), or
// moved by the arrow keys (with Shift, its bottom-right corner). OK makes the part inside the
// box the display's range; the display is drawn again however the dialog closes.
const preview = new TraceCanvas($('zoomPreview'));
let zoomBox = null;

function showZoomBox(box) {
    preview.invertDottedOutline(zoomBox);
    zoomBox = box;
    preview.invertDottedOutline(zoomBox);
}

function openZoom() {
    const width = Math.min(562, Math.max(200, window.innerWidth - 64));
    const height = Math.round((width * 169) / 281);
    preview.resize(width, height);
    const canvas = $('zoomPreview');
    canvas.style.width = `${width}px`;
    canvas.style.height = `${height}px`;
    const shown = session.zoomOpen(width, height);
    preview.drawRuns(shown.runs, shown.colour);
    preview.drawLine(shown.left, shown.zeroRow, shown.right, shown.zeroRow, shown.colour, true);
    $('lbZoomTMin').textContent = shown.tMin;
    $('lbZoomTMax').textContent = shown.tMax;
    zoomBox = shown.box;
    preview.invertDottedOutline(zoomBox);
    const dialog = $('ZoomFrm');
    dialog.returnValue = '';
    dialog.onclose = () => {
        session.zoomPointerUp();
        if (dialog.returnValue === 'ok')
            session.zoomApply();
        session.redraw();
        $('pbDisplay').focus();
    };
    dialog.showModal();
    canvas.focus();
}

function wireZoom() {
    const canvas = $('zoomPreview');
    const pointerAt = (event) => {
        const box = canvas.getBoundingClientRect();
        return [Math.trunc(event.clientX - box.left), Math.trunc(event.clientY - box.top)];
    };
    canvas.addEventListener('pointermove', (event) => {
        const shape = session.zoomPointerMove(...pointerAt(event));
        if (shape)
            canvas.style.cursor = shape;
        else
            showZoomBox(session.zoomBox());
    });
    canvas.addEventListener('pointerdown', (event) => {
        canvas.style.cursor = session.zoomPointerMove(...pointerAt(event));
        canvas.setPointerCapture(event.pointerId);
        session.zoomPointerDown();
    });
    canvas.addEventListener('pointerup', () => session.zoomPointerUp());
    canvas.addEventListener('pointercancel', () => session.zoomPointerUp());
    const steps = { ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, -1], ArrowDown: [0, 1] };
    canvas.addEventListener('keydown', (event) => {
        const step = steps[event.key];
        if (!step)
            return;
        event.preventDefault();
        session.zoomStep(step[0] * 4, step[1] * 4, event.shiftKey);
        showZoomBox(session.zoomBox());
    });
}

// A chart the core drew (SVG text, its words escaped) with its caption, parsed as SVG, never
// as HTML.
function figure(svg, caption) {
    const shown = document.createElement('figure');
    const parsed = new DOMParser().parseFromString(svg, 'image/svg+xml');
    shown.append(document.importNode(parsed.documentElement, true));
    if (caption) {
        const text = document.createElement('figcaption');
        text.textContent = caption;
        shown.append(text);
    }
    return shown;
}

// The plot's two sides, from the core's lists, with the plot shown chosen in them.
function fillPlotChoice(name) {
    const names = core.Session.plotNames();
    const [y, x] = name ? name.split(' against ') : ['', ''];
    const fill = (select, list, chosen) => {
        if (select.options.length !== list.length) {
            select.replaceChildren(...list.map((text) => new Option(text, text)));
        }
        select.value = chosen;
        if (select.value !== chosen)
            select.selectedIndex = -1;
    };
    fill($('cbPlotY'), names.measurements, y);
    fill($('cbPlotX'), names.conditions, x);
}

function choosePlot() {
    if ($('cbPlotY').value && $('cbPlotX').value)
        ui.plotName = `${$('cbPlotY').value} against ${$('cbPlotX').value}`;
    showMeasurements();
}

function showMeasurements() {
    const measured = session.measurements(ui.plotName);
    ui.measurementsCsv = measured.csv;
    const { groups } = JSON.parse(measured.json);
    const table = $('measurementTable');
    const head = document.createElement('tr');
    for (const column of measured.columns) {
        const th = document.createElement('th');
        th.scope = 'col';
        th.textContent = column.title;
        th.title = column.description;
        head.append(th);
    }
    // The cells as the core writes them for the window and the lab report: the column's
    // format, nothing where a record has no such value.
    table.replaceChildren(head, ...measured.rows.map((row) => {
        const line = document.createElement('tr');
        row.forEach(({ text, words }, i) => {
            const cell = document.createElement('td');
            cell.dataset.key = measured.columns[i].key;
            cell.textContent = text;
            if (words)
                cell.className = 'words';
            line.append(cell);
        });
        return line;
    }));
    // The statistics are the CSV's second part, after the table and a blank line: one block of
    // rows per group of conditions, each block headed by the group's name.
    const statistics = parseCsv(measured.csv.slice(measured.csv.indexOf('\n\n') + 2));
    $('statisticsTable').replaceChildren(...statistics.filter((cells) => cells.length > 0).map((cells) => {
        const line = document.createElement('tr');
        if (cells[0] === 'Condition group') {
            const heading = document.createElement('th');
            heading.scope = 'colgroup';
            heading.colSpan = 2;
            heading.textContent = cells[1];
            line.append(heading);
            return line;
        }
        const header = cells[0] === 'Quantity';
        for (const text of cells) {
            const cell = document.createElement(header ? 'th' : 'td');
            if (header)
                cell.scope = 'col';
            cell.textContent = text;
            line.append(cell);
        }
        return line;
    }));
    // Each group's histogram under the group's name, then the plot of what varies, with its fit.
    const figures = measured.histograms.map((svg, i) => figure(svg, groups[i].name));
    if (measured.plot)
        figures.push(figure(measured.plot.svg, measured.plot.fit));
    $('measurementCharts').replaceChildren(...figures);
    fillPlotChoice(measured.plot ? measured.plot.name : ui.plotName);
    if (!$('MeasurementWindow').open)
        $('MeasurementWindow').showModal();
}

// The lab report: the window's dialog (records, the student's name and group, the answers),
// then the report as a page of its own, which the browser prints (to paper or to a PDF).
function buildReportDialog() {
    $('reportAnswers').replaceChildren(...core.Session.answerBoxLabels().map((label, i) => {
        const box = document.createElement('label');
        const area = document.createElement('textarea');
        area.id = `edAnswer${i + 1}`;
        area.maxLength = 4000;
        area.setAttribute('aria-label', label);
        box.append(`${label}:`, area);
        return box;
    }));
}

function openLabReport() {
    if (session.numRecords() < 1) {
        page.warn('There are no records to report. Record some sweeps first.');
        return;
    }
    const dialog = $('LabReportRecordsDialog');
    $('edReportRecords').value = session.reportRecordsShown();
    dialog.onclose = () => {
        if (dialog.returnValue !== 'ok')
            return;
        const answers = [...$('reportAnswers').querySelectorAll('textarea')].map((area) => area.value);
        const report = session.labReport({
            records: $('edReportRecords').value,
            student: $('edStudent').value.trim(),
            group: $('edGroup').value.trim(),
            answers,
            plot: ui.plotName,
            saved: ui.savedAt ? ui.savedAt.toLocaleString() : '',
            printed: `Printed ${new Date().toLocaleString()}`,
        });
        if (report)
            showReport(report);
    };
    dialog.returnValue = '';
    dialog.showModal();
    $('edReportRecords').select();
}

// The report's HTML is the core's: every text in it escaped, its charts SVG the core drew. It
// is parsed apart from the page and moved in, so nothing in it runs.
function showReport(report) {
    const parsed = new DOMParser().parseFromString(report.html, 'text/html');
    $('reportBody').replaceChildren(...[...parsed.body.childNodes].map((node) => document.adoptNode(node)));
    ui.titleBeforeReport = document.title;
    document.title = report.title;
    document.body.classList.add('report-open');
    $('LabReportPage').hidden = false;
    $('bReportPrint').focus();
}

function closeReport() {
    $('LabReportPage').hidden = true;
    document.body.classList.remove('report-open');
    document.title = ui.titleBeforeReport || document.title;
    $('mnLabReport').focus();
}

// A new experiment: the kept work is forgotten only once the student has let the records go.
function experimentStarted() {
    ui.keptRecords = 0;
    ui.savedAt = null;
    forgetWork();
    document.title = 'The Talvane';
}

// "New Experiment with Sequence Number": the number a teacher gave the group (0 to the
// largest a student can type), then the question about unsaved records.
function askSequence() {
    const dialog = $('SequenceDialog');
    const field = $('edSequence');
    const largest = core.Session.maxSequence();
    $('maxSequence').textContent = String(largest);
    field.max = String(largest);
    field.value = '0';
    dialog.returnValue = '';
    dialog.onclose = () => {
        if (dialog.returnValue === 'ok') {
            pushInputs();
            if (session.newExperimentWithSequence(Number(field.value)))
                experimentStarted();
        }
        refreshStatus();
        $('mnNewSequence').focus();
    };
    dialog.showModal();
    field.select();
}

function wireControls() {
    $('bRecord').addEventListener('click', doSweep);
    document.addEventListener('keydown', (event) => {
        if (event.key === 'F1') {
            event.preventDefault();
            showHelp();
        } else if (event.key === 'm' && event.ctrlKey) {
            event.preventDefault();
            showMeasurements();
        } else if (event.key === 'F5') {
            event.preventDefault();
            doSweep();
        } else if (event.key === 'PageUp' || event.key === 'PageDown') {
            if (event.target.closest && event.target.closest('dialog'))
                return;
            event.preventDefault();
            session.selectRecord(session.recordPosition() + (event.key === 'PageUp' ? -1 : 1));
        }
    });
    $('edSweepCount').addEventListener('change', () => normaliseField('edSweepCount', 'count'));
    $('edAmplitude').addEventListener('change', () => normaliseField('edAmplitude', 'amplitude'));
    $('edDuration').addEventListener('change', () => normaliseField('edDuration', 'pulse'));
    $('edDisplayDuration').addEventListener('change', () => normaliseField('edDisplayDuration', 'duration'));
    for (const radio of document.querySelectorAll('input[name=stimulus]')) {
        radio.addEventListener('change', () => {
            $('MuscleStimGrp').hidden = !$('rbMuscleStim').checked;
            pushInputs();
        });
    }
    $('ckAutoErase').addEventListener('change', () => session.redraw());
    $('ScrollRecord').addEventListener('input', () => session.selectRecord(Number($('ScrollRecord').value)));
    $('edRecordNum').addEventListener('keydown', (event) => {
        if (event.key !== 'Enter')
            return;
        const match = /[-+]?\d+(\.\d*)?/.exec($('edRecordNum').value);
        if (match)
            session.selectRecord(Math.round(Number(match[0])));
    });
    $('edIdentLine').addEventListener('input', () => session.setIdentLine(fileText($('edIdentLine').value)));
    $('EdRecord').addEventListener('keydown', (event) => {
        if (event.key === 'Enter')
            session.enterRecordNote(fileText($('EdRecord').value));
    });
    $('New1').addEventListener('click', () => {
        pushInputs();
        if (session.newExperiment())
            experimentStarted();
        refreshStatus();
    });
    $('mnNewSequence').addEventListener('click', askSequence);
    $('mnSaveExperiment').addEventListener('click', saveExperiment);
    // The browser chooses the files; the window's question about unsaved records comes first.
    const load = $('loadExperimentFiles');
    $('mnLoadExperiment').addEventListener('click', () => {
        if (session.confirmDiscardUnsaved())
            load.click();
    });
    load.addEventListener('change', async () => {
        await loadExperiment(load.files);
        load.value = '';
    });
    const exercise = $('openExerciseFile');
    $('mnOpenExercise').addEventListener('click', () => exercise.click());
    exercise.addEventListener('change', async () => {
        const file = exercise.files[0];
        exercise.value = '';
        if (!file)
            return;
        if (session.openExercise(file.name, await readBytes(file))) {
            ui.keptRecords = 0;
            forgetWork();
        }
        refreshStatus();
    });
    $('mnDrugs').addEventListener('click', () => ($('drugMenu').hidden ? openDrugMenu() : closeDrugMenu()));
    document.addEventListener('click', (event) => {
        if (!event.target.closest('#drugMenu') && event.target !== $('mnDrugs'))
            closeDrugMenu();
    });
    $('Ions1').addEventListener('click', editIons);
    $('mnMeasurements').addEventListener('click', showMeasurements);
    $('cbPlotY').addEventListener('change', choosePlot);
    $('cbPlotX').addEventListener('change', choosePlot);
    $('mnLabReport').addEventListener('click', openLabReport);
    $('bReportPrint').addEventListener('click', () => window.print());
    $('bReportClose').addEventListener('click', closeReport);
    $('mnExportPicture').addEventListener('click', exportPicture);
    $('ZoomInOut1').addEventListener('click', openZoom);
    $('ZoomOut1').addEventListener('click', () => session.zoomOut());
    $('pbDisplay').addEventListener('dblclick', openZoom);
    wireZoom();
    $('bSaveCsv').addEventListener('click', () =>
        download(ui.lastName.replace(/\.[^.]*$/, '') + '.csv', new TextEncoder().encode(ui.measurementsCsv), 'text/csv'));
    $('Contents1').addEventListener('click', showHelp);
    $('About1').addEventListener('click', () => $('AboutDlg').showModal());
    window.addEventListener('beforeunload', (event) => {
        if (session.unsaved() && session.numRecords() > 0)
            event.preventDefault();
    });

    // Cursors and zero levels: dragged by mouse, pen or touch; the arrow keys move the readout
    // cursor (with Shift, the t0 cursor) when the display has the focus.
    const canvas = $('pbDisplay');
    const pointerAt = (event) => {
        const box = canvas.getBoundingClientRect();
        return [Math.trunc(event.clientX - box.left), Math.trunc(event.clientY - box.top)];
    };
    canvas.addEventListener('pointermove', (event) => {
        canvas.style.cursor = session.pointerMove(...pointerAt(event));
    });
    canvas.addEventListener('pointerdown', (event) => {
        canvas.style.cursor = session.pointerMove(...pointerAt(event));
        canvas.setPointerCapture(event.pointerId);
        session.pointerDown();
    });
    const release = () => session.pointerUp();
    canvas.addEventListener('pointerup', release);
    canvas.addEventListener('pointercancel', release);
    canvas.addEventListener('keydown', (event) => {
        if (event.key !== 'ArrowLeft' && event.key !== 'ArrowRight')
            return;
        event.preventDefault();
        session.stepCursor(event.key === 'ArrowLeft' ? -1 : 1, event.shiftKey);
    });

    const area = document.querySelector('.display-area');
    new ResizeObserver(() => {
        const width = Math.floor(area.clientWidth), height = Math.floor(area.clientHeight);
        if (width === display.width && height === display.height)
            return;
        display.resize(width, height);
        session.resize(width, height);
    }).observe(area);
}

async function start() {
    core = await TalvaneCore();
    session = new core.Session(page);
    $('Version').textContent = core.versionText();
    buildDrugMenu();
    buildReportDialog();
    buildIonsDialog();
    wireControls();
    pushInputs();
    refreshStatus();
    const area = document.querySelector('.display-area');
    display.resize(area.clientWidth, area.clientHeight);
    session.resize(display.width, display.height);
    schedule();
    await offerKeptWork();
    // For tests and the lab's own scripts: the session and the display, and a flag once ready.
    window.talvane = { session, display };
    document.body.dataset.ready = 'true';
}

start();
