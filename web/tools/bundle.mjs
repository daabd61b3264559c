// Builds the page from web/: OUT/web/ holds the static files (index.html, style.css, the
// modules, talvane-core.js) to serve from a web server, and OUT/talvane.html the same page
// as one self-contained file (style, core and modules inline) that opens from file:// with
// no network.
//   node bundle.mjs WEB_FOLDER TALVANE_CORE_JS OUT_FOLDER
import fs from 'node:fs';
import path from 'node:path';

const [webFolder, coreScript, outFolder] = process.argv.slice(2);
// The modules in the order they import each other: each only imports from those before it.
const modules = ['display.js', 'files.js', 'app.js'];

const staticFolder = path.join(outFolder, 'web');
fs.mkdirSync(staticFolder, { recursive: true });
for (const name of fs.readdirSync(webFolder)) {
    if (/\.(html|css|js|svg|png)$/.test(name))
        fs.copyFileSync(path.join(webFolder, name), path.join(staticFolder, name));
}
// The student's help, the desktop's document: beside the static page, inside the single file.
const helpPath = path.join(webFolder, '..', 'docs', 'help', 'talvane-help.html');
fs.copyFileSync(helpPath, path.join(staticFolder, 'talvane-help.html'));
if (path.resolve(coreScript) !== path.resolve(staticFolder, 'talvane-core.js'))
    fs.copyFileSync(coreScript, path.join(staticFolder, 'talvane-core.js'));

// Text inside an inline <script> must not close it.
const inlineSafe = (text) => text.replace(/<\/script/gi, '<\\/script');

const moduleText = modules
    .map((name) => fs.readFileSync(path.join(webFolder, name), 'utf8'))
    .map((text) => text.replace(/^import [^;]*;\s*$/gm, '').replace(/^export (?=(async |function|class|const|let))/gm, ''))
    .join('\n');

let page = fs.readFileSync(path.join(webFolder, 'index.html'), 'utf8');
const replaceOnce = (pattern, replacement) => {
    if (!pattern.test(page))
        throw new Error(`index.html has no ${pattern}`);
    page = page.replace(pattern, () => replacement);
};
replaceOnce(/<link rel="stylesheet" href="style.css">/,
    `<style>\n${fs.readFileSync(path.join(webFolder, 'style.css'), 'utf8')}</style>`);
replaceOnce(/<script src="talvane-core.js"><\/script>/,
    `<script>\n${inlineSafe(fs.readFileSync(coreScript, 'utf8'))}</script>`);
replaceOnce(/<script type="module" src="app.js"><\/script>/,
    `<script type="module">\n${inlineSafe(moduleText)}</script>`);
replaceOnce(/<!-- help document -->/,
    `<script type="application/json" id="helpDocument">${JSON.stringify(fs.readFileSync(helpPath, 'utf8')).replace(/<\//g, '<\\/')}</script>`);
fs.writeFileSync(path.join(outFolder, 'talvane.html'), page);
