// The browser edition's speed in headless Chromium: the time until the page opened from
// file:// is ready to sweep, and a Fast series of 200 sweeps of 10.24 ms. Median and range of
// a few runs; figures, not pass or fail.
//   node page-bench.mjs PAGE [CHROMIUM]    (puppeteer-core from tests/web/node_modules)
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const require = createRequire(path.join(here, '../../tests/web/package.json'));
const puppeteer = (await import(pathToFileURL(require.resolve('puppeteer-core')).href)).default;

const [pagePath, chromium = '/usr/bin/chromium'] = process.argv.slice(2);
const runs = 5;
const browser = await puppeteer.launch({ executablePath: chromium, headless: true, args: ['--no-sandbox'] });

const ready = [], series = [];
for (let run = 0; run < runs; ++run) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    page.on('dialog', (d) => d.accept());
    const start = Date.now();
    await page.goto(pathToFileURL(path.resolve(pagePath)).href);
    await page.waitForSelector('body[data-ready=true]');
    ready.push(Date.now() - start);
    await page.click('::-p-aria([name="Stimulate Nerve"][role="radio"])');
    const duration = await page.$('::-p-aria([name="Simulation Time, ms"][role="textbox"])');
    await duration.click({ clickCount: 3 });
    await duration.type('10.24');
    const count = await page.$('::-p-aria([name="Sweeps per click"][role="textbox"])');
    await count.click({ clickCount: 3 });
    await count.type('200');
    await page.click('::-p-aria([name="Fast sweeps"][role="checkbox"])');
    const elapsed = await page.evaluate(() => new Promise((resolve) => {
        const start = performance.now();
        document.getElementById('bRecord').click();
        const wait = () => (talvane.session.numRecords() >= 200 && talvane.session.idle()
            ? resolve(performance.now() - start) : setTimeout(wait, 5));
        wait();
    }));
    series.push(elapsed);
    await context.close();
}
await browser.close();

const summary = (values) => {
    const sorted = [...values].sort((a, b) => a - b);
    return `median ${Math.round(sorted[sorted.length >> 1])} ms (${Math.round(sorted[0])} to ${Math.round(sorted.at(-1))} ms)`;
};
console.log(`page ready to sweep, from file://: ${summary(ready)} over ${runs} runs`);
console.log(`200 fast sweeps of 10.24 ms: ${summary(series)} over ${runs} runs`);
