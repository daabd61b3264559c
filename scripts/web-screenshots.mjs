// The README's pictures of the browser edition: the page after a few nerve sweeps at a desktop
// width and at a phone's (360 px), in headless Chromium.
//   node scripts/web-screenshots.mjs build-web/talvane.html docs/images [CHROMIUM]
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const require = createRequire(path.join(here, '../tests/web/package.json'));
const puppeteer = (await import(pathToFileURL(require.resolve('puppeteer-core')).href)).default;

const [pagePath, folder, chromium = '/usr/bin/chromium'] = process.argv.slice(2);
const browser = await puppeteer.launch({ executablePath: chromium, headless: true, args: ['--no-sandbox'] });
for (const [name, width, height] of [['web-desktop.png', 1100, 640], ['web-phone.png', 360, 760]]) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.setViewport({ width, height, deviceScaleFactor: 1 });
    await page.goto(pathToFileURL(path.resolve(pagePath)).href);
    await page.waitForSelector('body[data-ready=true]');
    await page.click('::-p-aria([name="Stimulate Nerve"][role="radio"])');
    await page.click('::-p-aria([name="Display Auto Erase"][role="checkbox"])');
    const count = await page.$('::-p-aria([name="Sweeps per click"][role="textbox"])');
    await count.click({ clickCount: 3 });
    await count.type('3');
    await page.click('::-p-aria([name="Do Sweep"][role="button"])');
    await page.waitForFunction(() => talvane.session.numRecords() === 3 && talvane.session.idle(), { timeout: 60000 });
    await page.evaluate(() => { talvane.display.flush(); document.activeElement.blur(); });
    await page.screenshot({ path: path.join(folder, name), fullPage: name === 'web-phone.png' });
    await context.close();
}
await browser.close();
