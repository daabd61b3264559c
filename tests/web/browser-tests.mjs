// The browser edition in headless Chromium, driven as a student and a screen reader find the
// controls: by role and accessible name. The truths are the native talvane-cli's files.
//   node browser-tests.mjs --page build-web/talvane.html --cli build/src/talvane-cli --chromium PATH
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import puppeteer from 'puppeteer-core';

const option = (name) => {
    const at = process.argv.indexOf(name);
    return at > 0 ? process.argv[at + 1] : undefined;
};
const pagePath = path.resolve(option('--page'));
const cli = path.resolve(option('--cli'));
const chromium = option('--chromium') ?? '/usr/bin/chromium';

const aria = (role, name) => `::-p-aria([name="${name}"][role="${role}"])`;
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'talvane-browser-'));
let browser;

before(async () => {
    browser = await puppeteer.launch({
        executablePath: chromium,
        headless: true,
        args: ['--no-sandbox', '--allow-file-access-from-files'],
    });
});

after(async () => {
    await browser?.close();
    fs.rmSync(work, { recursive: true, force: true });
});

// A fresh page (its own browser context, so its storage starts empty) with its console
// errors, page errors and dialogs recorded; dialogs are answered by `answers` (a function of
// the message: true accepts, a string is typed into a prompt), or accepted.
async function openPage({ answers = () => true, downloads } = {}) {
    const context = await browser.createBrowserContext(
        downloads ? { downloadBehavior: { policy: 'allow', downloadPath: downloads } } : {});
    const page = await context.newPage();
    const seen = { errors: [], dialogs: [] };
    page.on('console', (m) => { if (m.type() === 'error') seen.errors.push(m.text()); });
    page.on('pageerror', (e) => seen.errors.push(e.message));
    page.on('dialog', async (d) => {
        seen.dialogs.push(d.message());
        const answer = answers(d.message(), d.type());
        if (answer === false)
            await d.dismiss();
        else
            await d.accept(typeof answer === 'string' ? answer : undefined);
    });
    await page.setViewport({ width: 1000, height: 700 });
    await page.goto(pathToFileURL(pagePath).href);
    await page.waitForSelector('body[data-ready=true]');
    return { page, seen, context };
}

// Runs `count` sweeps of the page's current settings and waits until all are stored.
async function sweep(page, count, { fast = true } = {}) {
    const field = await page.$(aria('textbox', 'Sweeps per click'));
    await field.click({ clickCount: 3 });
    await field.type(String(count));
    const fastBox = await page.$(aria('checkbox', 'Fast sweeps'));
    if ((await fastBox.evaluate((b) => b.checked)) !== fast)
        await fastBox.click();
    const before = await page.evaluate(() => talvane.session.numRecords());
    await page.click(aria('button', 'Do Sweep'));
    await page.waitForFunction((n) => talvane.session.numRecords() === n && talvane.session.idle(),
        { timeout: 60000 }, before + count);
}

// Clicks a button of the open dialog `id` and waits until the page has handled its closing:
// a dialog's `close` event comes in a task of its own, after the click has returned.
async function closeDialog(page, id, button) {
    await page.evaluate((id) => {
        window.dialogClosed = new Promise((done) => document.getElementById(id).addEventListener(
            'close', () => setTimeout(done, 0), { once: true }));
    }, id);
    await page.click(aria('button', button));
    await page.evaluate(() => window.dialogClosed);
}

// Chooses `files` in the browser's file dialog that the button opens.
async function chooseFiles(page, button, ...files) {
    const [chooser] = await Promise.all([page.waitForFileChooser(), page.click(aria('button', button))]);
    await chooser.accept(files);
}

async function until(condition) {
    for (let i = 0; i < 1200 && !condition(); ++i)
        await new Promise((r) => setTimeout(r, 25));
    assert.ok(condition());
}

async function waitForFile(file) {
    for (let i = 0; i < 600; ++i) {
        if (fs.existsSync(file) && !fs.existsSync(`${file}.crdownload`))
            return fs.readFileSync(file);
        await new Promise((r) => setTimeout(r, 50));
    }
    throw new Error(`no download ${file}`);
}

// An exercise file made by the native talvane-cli, with its teacher's key (the passphrase
// from a file, as a script gives it).
function makeExercise(name, ...options) {
    const out = path.join(work, name);
    const passphrase = path.join(work, 'passphrase.txt');
    fs.writeFileSync(passphrase, 'a teacher passphrase\n', { mode: 0o600 });
    execFileSync(cli, ['exercise', 'make', '--out', out, '--passphrase-file', passphrase, ...options]);
    return out;
}

function nativeRun(name, ...options) {
    const out = path.join(work, name);
    execFileSync(cli, ['run', '--out', out, ...options]);
    return out;
}

const colourCount = (page, colour) =>
    page.evaluate((c) => { talvane.display.flush(); return talvane.display.countColour(c); }, colour);

// The canvas itself (not the backing store): pixels of exactly this colour.
const canvasColourCount = (page, [r, g, b]) => page.evaluate((rgb) => {
    talvane.display.flush();
    const canvas = document.getElementById('pbDisplay');
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let n = 0;
    for (let i = 0; i < data.length; i += 4)
        if (data[i] === rgb[0] && data[i + 1] === rgb[1] && data[i + 2] === rgb[2])
            ++n;
    return n;
}, [r, g, b]);

test('the page opens from file:// with no error, its controls found by their names', async () => {
    const { page, seen, context } = await openPage();
    for (const [role, name] of [['button', 'Do Sweep'], ['textbox', 'Sweeps per click'],
        ['checkbox', 'Fast sweeps'], ['radio', 'No Stimulus'], ['radio', 'Stimulate Nerve'],
        ['radio', 'Stimulate Muscle'], ['textbox', 'Simulation Time, ms'],
        ['checkbox', 'Display Auto Erase'], ['slider', 'Record shown'], ['textbox', 'Record number'],
        ['textbox', 'Comments on the experiment'], ['textbox', 'Note on this record'],
        ['image', 'Membrane potential display'], ['button', 'New Experiment'],
        ['button', 'Save Experiment..'], ['button', 'Drugs']])
        assert.ok(await page.$(aria(role, name)), `${role} "${name}"`);
    assert.deepEqual(seen.errors, []);
    await context.close();
});

test('a nerve sweep at the live pace draws its trace in the current record\'s blue', async () => {
    const { page, seen, context } = await openPage();
    assert.equal(await canvasColourCount(page, [0, 0, 255]), 0);
    await page.click(aria('radio', 'Stimulate Nerve'));
    await sweep(page, 1, { fast: false });
    assert.ok(await canvasColourCount(page, [0, 0, 255]) > 200);
    assert.equal(await page.$eval(aria('textbox', 'Record number'), (e) => e.value), ' 1 /1');
    // The arrow keys move the readout cursor along the record: the readout's time grows.
    const readoutTime = async () => Number(/T=\s*([-\d.]+)/.exec(
        await page.$eval(aria('status', 'Cursor readout'), (e) => e.value))[1]);
    const before = await readoutTime();
    await page.focus(aria('image', 'Membrane potential display'));
    for (let i = 0; i < 20; ++i)
        await page.keyboard.press('ArrowRight');
    await page.waitForFunction(() => talvane.session.idle());
    assert.ok(await readoutTime() > before, 'the readout cursor moved right');
    // Auto Erase off: the record before is superimposed in aqua.
    await page.click(aria('checkbox', 'Display Auto Erase'));
    await sweep(page, 1);
    assert.ok(await canvasColourCount(page, [0, 255, 255]) > 100);
    assert.deepEqual(seen.errors, []);
    await context.close();
});

test('the t0 label follows the t0 cursor under the display, and goes with New Experiment', async () => {
    const { page, seen, context } = await openPage();
    const label = () => page.$eval('#lbZeroCursor', (e) => ({
        shown: !e.hidden && e.getBoundingClientRect().width > 0, text: e.textContent,
        left: e.getBoundingClientRect().left - document.getElementById('pbDisplay').getBoundingClientRect().left,
    }));
    assert.equal((await label()).shown, false, 'no cursor line before the first record');
    await page.click(aria('radio', 'Stimulate Nerve'));
    await sweep(page, 1);
    const first = await label();
    assert.deepEqual([first.shown, first.text], [true, 't0']);
    // The t0 line is where the label is: a column of the display whose pixels the line turned.
    const lineAt = (column) => page.evaluate((x) => {
        talvane.display.flush();
        const canvas = document.getElementById('pbDisplay');
        const data = canvas.getContext('2d').getImageData(x, 0, 1, canvas.height).data;
        let dark = 0;
        for (let i = 0; i < data.length; i += 4)
            if (data[i] + data[i + 1] + data[i + 2] < 384)
                ++dark;
        return dark > canvas.height / 2;
    }, column);
    assert.ok(await lineAt(Math.round(first.left)), `the t0 line at column ${first.left}`);
    await page.focus(aria('image', 'Membrane potential display'));
    await page.keyboard.down('Shift');
    for (let i = 0; i < 15; ++i)
        await page.keyboard.press('ArrowRight');
    await page.keyboard.up('Shift');
    await page.waitForFunction(() => talvane.session.idle());
    const moved = await label();
    assert.ok(moved.shown && moved.left >= first.left + 10, `moved from ${first.left} to ${moved.left}`);
    assert.ok(await lineAt(Math.round(moved.left)), `the t0 line at column ${moved.left}`);
    await page.click(aria('button', 'New Experiment'));
    await page.waitForFunction(() => talvane.session.numRecords() === 0);
    assert.equal((await label()).shown, false);
    assert.deepEqual(seen.errors, []);
    await context.close();
});

test('Zoom In magnifies the part inside the box, by keyboard or pointer; Cancel and Zoom Out undo it', async () => {
    const { page, seen, context } = await openPage();
    await page.click(aria('radio', 'Stimulate Nerve'));
    await sweep(page, 1);
    const range = async () => {
        await page.waitForFunction(() => talvane.session.idle());
        return page.evaluate(() => ['lbTMin', 'lbTMax'].map((id) => parseFloat(document.getElementById(id).textContent)));
    };
    const [fullMin, fullMax] = await range();
    assert.equal(fullMin, 0);
    // The box's bottom-right corner 200 pixels to the left, then Cancel: nothing changes.
    const shrink = async () => {
        await page.click(aria('button', 'Zoom In'));
        await page.waitForSelector(aria('dialog', 'Display Magnification'));
        await page.focus(aria('image', 'Magnification box'));
        await page.keyboard.down('Shift');
        for (let i = 0; i < 50; ++i)
            await page.keyboard.press('ArrowLeft');
        await page.keyboard.up('Shift');
    };
    await shrink();
    await closeDialog(page, 'ZoomFrm', 'Cancel');
    assert.deepEqual(await range(), [fullMin, fullMax]);
    // OK: the display shows the part inside the box, whose right end is 200 of the preview's
    // plotted pixels short of the record's end.
    await shrink();
    const frame = await page.evaluate(() => {
        const box = talvane.session.zoomBox();
        const canvas = document.getElementById('zoomPreview');
        return { box, width: canvas.width };
    });
    await closeDialog(page, 'ZoomFrm', 'OK');
    const [, zoomedMax] = await range();
    const plotted = frame.width * (1 - 2 / 50);  // the frame leaves a fiftieth on each side
    const expected = fullMax * (1 - 200 / plotted);
    assert.ok(Math.abs(zoomedMax - expected) < 0.05 * fullMax, `${zoomedMax} ms, about ${expected} ms`);
    assert.ok(await canvasColourCount(page, [0, 0, 255]) > 200, 'the record drawn again at the new scale');
    // The pointer: the box's left edge dragged 100 pixels to the right moves the start.
    await page.click(aria('button', 'Zoom In'));
    const preview = await page.$(aria('image', 'Magnification box'));
    const at = await preview.boundingBox();
    const box = await page.evaluate(() => talvane.session.zoomBox());
    const y = at.y + (box.top + box.bottom) / 2;
    await page.mouse.move(at.x + box.left, y);
    await page.mouse.down();
    await page.mouse.move(at.x + box.left + 50, y);
    await page.mouse.move(at.x + box.left + 100, y);
    await page.mouse.up();
    await closeDialog(page, 'ZoomFrm', 'OK');
    const [movedMin, movedMax] = await range();
    assert.ok(movedMin > 0.1 * fullMax, `the start moved to ${movedMin} ms`);
    assert.ok(Math.abs(movedMax - zoomedMax) < 0.01 * fullMax, `the end stayed near ${zoomedMax} ms: ${movedMax} ms`);
    await page.click(aria('button', 'Zoom Out'));
    assert.deepEqual(await range(), [fullMin, fullMax]);
    assert.deepEqual(seen.errors, []);
    await context.close();
});

test('Save gives the bytes of talvane-cli run for the same actions', async () => {
    const cases = [
        { name: 'nerve', options: ['--stimulus', 'nerve', '--sweeps', '3'], count: 3,
            act: (page) => page.click(aria('radio', 'Stimulate Nerve')) },
        { name: 'muscle-long', options: ['--stimulus', 'muscle', '--duration', '51.2', '--sweeps', '2'], count: 2,
            act: async (page) => {
                await page.click(aria('radio', 'Stimulate Muscle'));
                const field = await page.$(aria('textbox', 'Simulation Time, ms'));
                await field.click({ clickCount: 3 });
                await field.type('51.2');
            } },
        { name: 'sequence', options: ['--stimulus', 'nerve', '--seed', '4321', '--sweeps', '2'], count: 2,
            act: async (page) => {
                await page.click(aria('button', 'New Experiment with Sequence Number...'));
                const field = await page.waitForSelector(aria('spinbutton', 'Sequence number your teacher gave your group (0 to 999999).'));
                await field.click({ clickCount: 3 });
                await field.type('4321');
                await closeDialog(page, 'SequenceDialog', 'OK');
                await page.click(aria('radio', 'Stimulate Nerve'));
            } },
    ];
    for (const c of cases) {
        const downloads = fs.mkdtempSync(path.join(work, 'downloads-'));
        const { page, seen, context } = await openPage({
            downloads, answers: (message, type) => (type === 'prompt' ? `${c.name}.qel` : true) });
        await c.act(page);
        await sweep(page, c.count);
        await page.click(aria('button', 'Save Experiment..'));
        const saved = await waitForFile(path.join(downloads, `${c.name}.qel`));
        const conditions = await waitForFile(path.join(downloads, `${c.name}.conditions.json`));
        const native = nativeRun(`${c.name}.qel`, ...c.options);
        assert.ok(saved.equals(fs.readFileSync(native)), `${c.name}.qel`);
        assert.ok(conditions.equals(fs.readFileSync(native.replace(/\.qel$/, '.conditions.json'))),
            `${c.name}.conditions.json`);
        assert.deepEqual(seen.errors, []);
        await context.close();
    }
});

test('a desktop file loads and shows its records', async () => {
    const file = nativeRun('desktop.qel', '--stimulus', 'nerve', '--sweeps', '4', '--comment', 'From the desktop');
    const { page, seen, context } = await openPage();
    await chooseFiles(page, 'Load Experiment...', file, file.replace(/\.qel$/, '.conditions.json'));
    await page.waitForFunction(() => talvane.session.numRecords() === 4 && talvane.session.idle());
    assert.equal(await page.$eval(aria('textbox', 'Record number'), (e) => e.value), ' 1 /4');
    assert.equal(await page.$eval(aria('textbox', 'Comments on the experiment'), (e) => e.value),
        'From the desktop');
    assert.ok(await canvasColourCount(page, [0, 0, 255]) > 200);
    assert.deepEqual(seen.dialogs, []);
    assert.deepEqual(seen.errors, []);
    await context.close();
});

test('bad files give the desktop\'s messages', async () => {
    const good = fs.readFileSync(nativeRun('good.qel', '--stimulus', 'nerve', '--sweeps', '3'));
    const recordBytes = (good.length - 512) / 3;
    const cases = [
        // Cut in the middle of the second record: one complete record is loaded.
        { name: 'cut.qel', bytes: good.subarray(0, 512 + recordBytes + recordBytes / 2),
            message: 'Only 1 of the 3 records in cut.qel is complete; 1 was loaded.', records: 1 },
        { name: 'header-only.qel', bytes: good.subarray(0, 512),
            message: 'None of the records declared in header-only.qel is complete; none was loaded.', records: 0 },
    ];
    for (const c of cases) {
        const file = path.join(work, c.name);
        fs.writeFileSync(file, c.bytes);
        const { page, seen, context } = await openPage();
        await chooseFiles(page, 'Load Experiment...', file);
        await until(() => seen.dialogs.length > 0);
        await page.waitForFunction((n) => talvane.session.numRecords() === n && talvane.session.idle(),
            {}, c.records);
        assert.deepEqual(seen.dialogs, [c.message]);
        await context.close();
    }
});

// The minutes from `from` to `to` as the question shows them (local time, "2026-12-15 19:58").
function minutesBetween(from, to) {
    const shown = [];
    const pad = (n) => String(n).padStart(2, '0');
    for (let t = from - (from % 60000); t <= to; t += 60000) {
        const d = new Date(t);
        shown.push(`${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())} ${pad(d.getHours())}:${pad(d.getMinutes())}`);
    }
    return shown;
}

test('a reload after sweeps offers the records back with the desktop\'s question, then Save', async () => {
    const { page, context } = await openPage();
    const from = Date.now();
    await page.click(aria('radio', 'Stimulate Nerve'));
    await sweep(page, 3);
    await page.waitForSelector('body[data-kept-records="3"]');
    const to = Date.now();
    const asked = [];
    const answerWith = (answers) => {
        page.removeAllListeners('dialog');
        page.on('dialog', async (d) => {
            if (d.type() === 'beforeunload') {  // leaving with unsaved records: leave
                await d.accept();
                return;
            }
            asked.push([d.type(), d.message()]);
            if (answers(d.type()))
                await d.accept();
            else
                await d.dismiss();
        });
    };
    // New Experiment, then No to the question about the unsaved records: they stay, and so
    // does the copy kept of them.
    answerWith(() => false);
    await page.click(aria('button', 'New Experiment'));
    await until(() => asked.length === 1);
    assert.equal(asked[0][0], 'confirm');
    assert.equal(await page.evaluate(() => talvane.session.numRecords()), 3);
    asked.length = 0;
    // Yes to the question; the save prompt that follows is cancelled.
    answerWith((type) => type === 'confirm');
    await page.reload();
    await page.waitForSelector('body[data-ready=true]');
    await page.waitForFunction(() => talvane.session.numRecords() === 3 && talvane.session.idle());
    assert.equal(asked.length, 2);
    const [kind, question] = asked[0];
    assert.equal(kind, 'confirm');
    const when = /\(last changed ([^)]*)\)/.exec(question)?.[1];
    assert.equal(question, 'The Talvane did not end normally: its work file work-in-progress.qel holds ' +
        `3 records (last changed ${when}) that were never saved.\n\nRecover them? (No deletes them.)`);
    assert.ok(minutesBetween(from, to).includes(when), `${when} is when the records were kept`);
    assert.deepEqual(asked[1], ['prompt', 'Save Experiment as']);
    assert.equal(await page.title(), 'The Talvane - (recovered)');
    assert.equal(await page.$eval(aria('textbox', 'Record number'), (e) => e.value), ' 1 /3');
    assert.ok(await page.evaluate(() => talvane.session.unsaved()));
    // Still kept, as nothing was saved: the next reload asks again; No deletes them.
    asked.length = 0;
    answerWith(() => false);
    await page.reload();
    await page.waitForSelector('body[data-ready=true]');
    assert.equal(asked.length, 1);
    assert.match(asked[0][1], /holds 3 records/);
    assert.equal(await page.evaluate(() => talvane.session.numRecords()), 0);
    asked.length = 0;
    await page.reload();
    await page.waitForSelector('body[data-ready=true]');
    assert.deepEqual(asked, []);
    await context.close();
});

test('an exercise opens and shows only its labels', async () => {
    const exercise = makeExercise('unknown.qex', '--label', 'Drug X', '--drug', 'tub=2e-7');
    const { page, seen, context } = await openPage();
    await chooseFiles(page, 'Open Exercise...', exercise);
    await page.waitForFunction(() => talvane.session.exerciseCaption() !== '');
    const status = await page.$eval(aria('textbox', 'Drugs and ions applied'), (e) => e.value);
    assert.match(status, /Drug X/);
    assert.doesNotMatch(status, /ubocurarine/i);
    await page.click(aria('radio', 'Stimulate Nerve'));
    await sweep(page, 1);
    assert.doesNotMatch(await page.$eval(aria('textbox', 'Drugs and ions applied'), (e) => e.value), /ubocurarine/i);
    assert.deepEqual(seen.errors, []);
    await context.close();
});

test('with K+ fixed by an exercise the Ions dialog hides K+, and the internal Cl- computed from it', async () => {
    const exercise = makeExercise('solution.qex', '--label', 'Solution B', '--ion', 'K=20');
    const { page, seen, context } = await openPage();
    await chooseFiles(page, 'Open Exercise...', exercise);
    await page.waitForFunction(() => talvane.session.exerciseCaption() !== '');
    await page.click(aria('button', 'Ions'));
    const shown = async (name) => page.$eval(aria('textbox', name), (e) => e.value.trim());
    assert.equal(await shown('K External'), 'hidden');
    assert.equal(await shown('K Internal'), '');
    assert.equal(await shown('K V.Rev'), '');
    assert.equal(await shown('Cl Internal'), 'hidden');
    assert.equal(await shown('Cl V.Rev'), '');
    assert.match(await shown('Na V.Rev'), /mV/);
    // Enter in a field recomputes the potentials: still nothing of Cl-.
    await page.focus(aria('textbox', 'Na External'));
    await page.keyboard.press('Enter');
    assert.equal(await shown('Cl V.Rev'), '');
    assert.equal(await shown('Cl Internal'), 'hidden');
    assert.deepEqual(seen.errors, []);
    await context.close();
});

test('the Measurements view shows the numbers of measure --json', async () => {
    const file = nativeRun('epps.qel', '--stimulus', 'nerve', '--drug', 'tub=1e-6', '--sweeps', '6');
    const truth = JSON.parse(execFileSync(cli, ['measure', '--json', file], { encoding: 'utf8' }));
    const { page, seen, context } = await openPage();
    await chooseFiles(page, 'Load Experiment...', file, file.replace(/\.qel$/, '.conditions.json'));
    await page.waitForFunction(() => talvane.session.numRecords() === 6 && talvane.session.idle());
    assert.deepEqual(JSON.parse(await page.evaluate(() => talvane.session.measurements('').json)), truth);
    await page.click(aria('button', 'Measurements...'));
    const shown = await page.$$eval('#measurementTable tr', (rows) => rows.slice(1).map((row) =>
        Object.fromEntries([...row.cells].map((cell) => [cell.dataset.key, cell.textContent]))));
    assert.equal(shown.length, truth.records.length);
    // The columns are the window's: the native table's titles, in its order.
    const nativeHeader = execFileSync(cli, ['measure', file, '--out', '-'], { encoding: 'utf8' }).split('\n')[0];
    const headers = await page.$$eval('#measurementTable th', (cells) => cells.map((c) => c.textContent));
    assert.deepEqual(headers, nativeHeader.split(',').slice(0, headers.length));
    assert.ok(headers.includes('Resting potential (mV)') && headers.includes('Half-decay (ms)'), headers.join(', '));
    // Each cell is the value of measure --json as the window writes it: whole numbers as they
    // are, millivolts to 2 decimals (rounded, not cut), the noise to 3, nothing for no value.
    const decimals = { resting_potential_mV: 2, noise_sd_mV: 3, peak_mV: 2, amplitude_mV: 2, time_to_peak_ms: 2, half_decay_ms: 2, epp_mV: 2 };
    truth.records.forEach((record, i) => {
        for (const key of ['record', 'miniatures'])
            assert.equal(shown[i][key], String(record[key]), `record ${i + 1} ${key}`);
        for (const [key, places] of Object.entries(decimals)) {
            const value = record[key];
            const cell = shown[i][key];
            if (value === null) {
                assert.equal(cell, '', `record ${i + 1} ${key}`);
                continue;
            }
            assert.match(cell, new RegExp(`^-?\\d+\\.\\d{${places}}$`), `record ${i + 1} ${key}`);
            assert.ok(Math.abs(Number(cell) - value) <= 0.5 * 10 ** -places + 1e-12,
                `record ${i + 1} ${key}: ${cell} for ${value}`);
        }
    });
    assert.ok(truth.records.some((r) => r.epp_mV !== null), 'the fixture has end-plate potentials');
    assert.deepEqual(seen.errors, []);
    await context.close();
});

test('the quantal analysis shows each group of conditions under its own name', async () => {
    const { page, seen, context } = await openPage();
    await page.click(aria('radio', 'Stimulate Nerve'));
    await sweep(page, 2);
    await page.click(aria('radio', 'Stimulate Muscle'));
    await sweep(page, 1);
    const groups = await page.evaluate(() => JSON.parse(talvane.session.measurements('').json).groups);
    assert.equal(groups.length, 2);
    await page.click(aria('button', 'Measurements...'));
    const headings = await page.$$eval('#statisticsTable th[scope=colgroup]', (cells) => cells.map((c) => c.textContent));
    assert.deepEqual(headings, groups.map((g) => g.name));
    const analysed = await page.$$eval('#statisticsTable tr', (rows) => rows
        .filter((row) => row.cells[0].textContent === 'Records analysed (N)')
        .map((row) => Number(row.cells[1].textContent)));
    assert.deepEqual(analysed, groups.map((g) => g.analysed));
    // A histogram for each group, under its name; no plot, as no condition of the bath varies.
    const captions = await page.$$eval('#measurementCharts figure', (figures) => figures.map((f) =>
        [f.querySelector('svg').getAttribute('aria-label'), f.querySelector('figcaption').textContent]));
    assert.deepEqual(captions, groups.map((g) => ['Amplitude histogram', g.name]));
    await closeDialog(page, 'MeasurementWindow', 'Close');
    // K+ changed: the plot of the resting potential against it, with the Nernst line.
    await page.click(aria('button', 'Ions'));
    const k = await page.$(aria('textbox', 'K External'));
    await k.click({ clickCount: 3 });
    await k.type('20');
    await closeDialog(page, 'SetIonsFrm', 'OK');
    await sweep(page, 1);
    await page.click(aria('button', 'Measurements...'));
    const plot = await page.$$eval('#measurementCharts figure', (figures) => figures.map((f) =>
        f.querySelector('svg').getAttribute('aria-label')).filter((label) => label !== 'Amplitude histogram'));
    assert.equal(plot.length, 1);
    assert.match(plot[0], /^Resting potential .* against .*K\+/);
    assert.deepEqual(seen.errors, []);
    await context.close();
});

test('the lab report shows the desktop report\'s words and numbers, the student\'s text as text, and prints alone', async () => {
    const file = nativeRun('report.qel', '--stimulus', 'nerve', '--ion', 'Ca=0.7', '--ion', 'Mg=3', '--sweeps', '12');
    const pdf = path.join(work, 'report.pdf');
    execFileSync(cli, ['report', file, '--out', pdf, '--student', '<b>Ada</b>']);
    const printed = execFileSync('pdftotext', ['-layout', pdf, '-'], { encoding: 'utf8' }).replace(/\s+/g, ' ');
    const { page, seen, context } = await openPage();
    await chooseFiles(page, 'Load Experiment...', file, file.replace(/\.qel$/, '.conditions.json'));
    await page.waitForFunction(() => talvane.session.numRecords() === 12 && talvane.session.idle());
    await page.click(aria('button', 'Lab Report...'));
    const records = await page.$(aria('textbox', 'Records to report:'));
    await records.click({ clickCount: 3 });
    await records.type('1-12');
    await page.type('#edStudent', '<b>Ada</b>');
    await page.type(`::-p-aria([name="Observations"][role="textbox"])`, 'EPPs fail <often>');
    await closeDialog(page, 'LabReportRecordsDialog', 'OK');
    await page.waitForSelector('#LabReportPage:not([hidden])');
    const report = await page.$eval('#reportBody', (body) => ({
        heading: body.querySelector('h1').textContent,
        student: body.querySelector('.author span').textContent,
        markup: body.querySelectorAll('b, script, img').length,
        titles: [...body.querySelectorAll('h2')].map((h) => h.textContent),
        rows: [...body.querySelectorAll('.measurements tbody tr')].map((row) =>
            [...row.cells].map((cell) => cell.textContent)),
        summary: [...body.querySelectorAll('.summary tr')].map((row) =>
            [row.cells[0].textContent, row.cells[1].textContent]),
        answer: body.querySelector('.answers .answer').textContent,
    }));
    assert.equal(report.heading, 'Lab report: report.qel');
    assert.equal(report.student, 'Student: <b>Ada</b>');
    assert.equal(report.markup, 0);
    assert.equal(report.answer, 'EPPs fail <often>');
    assert.deepEqual(report.titles.slice(0, 5),
        ['Traces', 'Conditions', 'Measurements', 'Quantal analysis', 'EPP amplitude histogram']);
    assert.deepEqual(report.titles.slice(-3), ['Observations', 'Interpretation', 'Conclusions']);
    // The desktop's report of the same file prints the same rows and quantal summary.
    assert.equal(report.rows.length, 12);
    for (const row of report.rows) {
        const line = row.filter((cell) => cell !== '').join(' ');
        assert.ok(printed.includes(line), `row ${line} not in the desktop's report`);
    }
    assert.ok(report.summary.length > 3);
    for (const [caption, value] of report.summary)
        assert.ok(printed.includes(`${caption}: ${value}`), `${caption}: ${value} not in the desktop's report`);
    // Printed, the report stands alone: none of the experiment's controls.
    const printedPage = await page.pdf({ format: 'A4' });
    const pagePdf = path.join(work, 'page-report.pdf');
    fs.writeFileSync(pagePdf, printedPage);
    const pageText = execFileSync('pdftotext', [pagePdf, '-'], { encoding: 'utf8' });
    assert.ok(pageText.includes('Lab report: report.qel'));
    assert.ok(!pageText.includes('Do Sweep') && !pageText.includes('Print...'), pageText.slice(0, 400));
    await page.click(aria('button', 'Close'));
    assert.equal(await page.$eval('#LabReportPage', (p) => p.hidden), true);
    assert.deepEqual(seen.errors, []);
    await context.close();
});

test('Export Picture downloads the window\'s picture as a PNG of the display\'s size: traces, bars and labels', async () => {
    const downloads = fs.mkdtempSync(path.join(work, 'picture-'));
    const { page, seen, context } = await openPage({ downloads, answers: () => 'trace.png' });
    await page.click(aria('radio', 'Stimulate Nerve'));
    await sweep(page, 1);
    await page.click(aria('button', 'Export Picture...'));
    const png = await waitForFile(path.join(downloads, 'trace.png'));
    assert.ok(png.subarray(0, 8).equals(Buffer.from([137, 80, 78, 71, 13, 10, 26, 10])));
    const size = await page.evaluate(() => [talvane.display.width, talvane.display.height]);
    assert.deepEqual([png.readUInt32BE(16), png.readUInt32BE(20)], size);
    // Its pixels: the record in blue on the traces, and left of them the black signal bar and
    // its label, which the canvas alone does not hold.
    const pixels = await page.evaluate(async (data) => {
        const image = new Image();
        image.src = `data:image/png;base64,${data}`;
        await image.decode();
        const canvas = document.createElement('canvas');
        canvas.width = image.width;
        canvas.height = image.height;
        const context = canvas.getContext('2d');
        context.drawImage(image, 0, 0);
        const rgba = context.getImageData(0, 0, canvas.width, canvas.height).data;
        let blue = 0, darkLeft = 0;
        for (let i = 0; i < rgba.length; i += 4) {
            if (rgba[i] === 0 && rgba[i + 1] === 0 && rgba[i + 2] === 255)
                ++blue;
            if ((i / 4) % canvas.width < 30 && rgba[i] < 80 && rgba[i + 1] < 80 && rgba[i + 2] < 80)
                ++darkLeft;
        }
        return { blue, darkLeft };
    }, png.toString('base64'));
    assert.ok(pixels.blue > size[0] / 4, `blue pixels ${pixels.blue}`);
    assert.ok(pixels.darkLeft > 20, `dark pixels left of the traces ${pixels.darkLeft}`);
    assert.deepEqual(seen.errors, []);
    await context.close();
});

test('Export Picture with a name ending .svg downloads the drawing of the display, the current record in blue', async () => {
    const downloads = fs.mkdtempSync(path.join(work, 'drawing-'));
    const { page, seen, context } = await openPage({ downloads, answers: () => 'trace.svg' });
    // The display's scales come with the records, from the core's layout.
    const scaleLabels = () => page.$$eval('#channelScales span', (spans) => spans.map((s) => s.textContent));
    assert.deepEqual(await scaleLabels(), []);
    await page.click(aria('radio', 'Stimulate Nerve'));
    await sweep(page, 1);
    const labels = await scaleLabels();
    assert.ok(labels.some((text) => / mV$/.test(text)), labels.join('|'));
    assert.ok(labels.includes('0 ms'), labels.join('|'));
    await page.click(aria('button', 'Export Picture...'));
    const svg = (await waitForFile(path.join(downloads, 'trace.svg'))).toString('utf8');
    const drawing = await page.evaluate((text) => {
        const doc = new DOMParser().parseFromString(text, 'image/svg+xml');
        const root = doc.documentElement;
        const points = (colour) => [...doc.querySelectorAll(`g[stroke="${colour}"] polyline`)]
            .reduce((n, line) => n + line.getAttribute('points').trim().split(/\s+/).length, 0);
        return {
            error: doc.getElementsByTagName('parsererror').length > 0,
            root: `${root.namespaceURI} ${root.localName}`,
            size: [Number(root.getAttribute('width')), Number(root.getAttribute('height'))],
            blue: points('rgb(0,0,255)'),
            aqua: points('rgb(0,255,255)'),
            texts: [...doc.querySelectorAll('text')].map((t) => t.textContent),
        };
    }, svg);
    assert.equal(drawing.error, false);
    assert.equal(drawing.root, 'http://www.w3.org/2000/svg svg');
    assert.deepEqual(drawing.size, await page.evaluate(() => [talvane.display.width, talvane.display.height]));
    // A point for every sample of the 12 ms record (1024 samples), none drawn in aqua.
    assert.ok(drawing.blue > 900 && drawing.blue <= 1024, String(drawing.blue));
    assert.equal(drawing.aqua, 0);
    for (const word of ['Vm', '0 ms', '10.23 ms', '10 mV', '1.0 ms'])
        assert.ok(drawing.texts.includes(word), `${word} in ${drawing.texts.join('|')}`);
    assert.deepEqual(seen.errors, []);
    await context.close();
});

test('Help opens the student help in a tab of its own, with no network', async () => {
    const { page, seen, context } = await openPage();
    const [target] = await Promise.all([
        context.waitForTarget((t) => t.opener() === page.target()),
        page.click(aria('button', 'Help')),
    ]);
    const help = await target.page();
    await help.waitForFunction(() => document.readyState === 'complete');
    const source = fs.readFileSync(new URL('../../docs/help/talvane-help.html', import.meta.url), 'utf8');
    assert.equal(await help.title(), /<title>([^<]*)<\/title>/.exec(source)[1]);
    assert.deepEqual(seen.errors, []);
    await context.close();
});
