// The trace display: a backing store of pixels (ImageData) that the core's drawing calls paint
// into, copied to the canvas once per animation frame. Lines are drawn pixel by pixel
// (no anti-aliasing), so a trace has exactly its record's colour; cursor and zero-level lines
// are exclusive-or lines that a second drawing removes, as the desktop display's.

const kLineGrey = 0x808080;  // the colour the cursor lines flip the pixels by

function parseColour(text) {
    const v = parseInt(text.slice(1), 16);
    // ImageData bytes are R, G, B, A: as a little-endian 32-bit word, A B G R.
    return (0xff000000 | ((v & 0xff) << 16) | (v & 0xff00) | ((v >> 16) & 0xff)) >>> 0;
}

export class TraceCanvas {
    constructor(canvas) {
        this.canvas = canvas;
        this.context = canvas.getContext('2d');
        this.resize(1, 1);
    }

    resize(width, height) {
        this.width = Math.max(1, width | 0);
        this.height = Math.max(1, height | 0);
        this.canvas.width = this.width;
        this.canvas.height = this.height;
        this.image = this.context.createImageData(this.width, this.height);
        this.pixels = new Uint32Array(this.image.data.buffer);
        this.erase();
    }

    erase() {
        this.pixels.fill(0xffffffff);
        this.changed();
    }

    changed() {
        if (this.pending)
            return;
        this.pending = true;
        requestAnimationFrame(() => this.flush());
    }

    // Shows the backing store now (tests and picture export call it too).
    flush() {
        this.pending = false;
        this.context.putImageData(this.image, 0, 0);
    }

    plot(x, y, colour) {
        if (x >= 0 && y >= 0 && x < this.width && y < this.height)
            this.pixels[y * this.width + x] = colour;
    }

    // A one-pixel line from (x0, y0) to (x1, y1), both ends included (Bresenham).
    line(x0, y0, x1, y1, colour, dotted = false) {
        const dx = Math.abs(x1 - x0), dy = -Math.abs(y1 - y0);
        const sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
        let error = dx + dy, n = 0;
        for (;;) {
            if (!dotted || (n++ & 1) === 0)
                this.plot(x0, y0, colour);
            if (x0 === x1 && y0 === y1)
                break;
            const e2 = 2 * error;
            if (e2 >= dy) { error += dy; x0 += sx; }
            if (e2 <= dx) { error += dx; y0 += sy; }
        }
    }

    // Runs as the core sends them: [n, x1, y1, ... xn, yn, n, ...].
    drawRuns(runs, colourText) {
        const colour = parseColour(colourText);
        for (let i = 0; i < runs.length;) {
            const n = runs[i++];
            for (let k = 1; k < n; ++k) {
                const a = i + 2 * (k - 1);
                this.line(runs[a], runs[a + 1], runs[a + 2], runs[a + 3], colour);
            }
            i += 2 * n;
        }
        this.changed();
    }

    drawLine(x0, y0, x1, y1, colourText, dotted) {
        this.line(x0, y0, x1, y1, parseColour(colourText), dotted);
        this.changed();
    }

    // A vertical or horizontal exclusive-or line.
    xorLine(x0, y0, x1, y1) {
        const left = Math.max(0, Math.min(x0, x1)), right = Math.min(this.width - 1, Math.max(x0, x1));
        const top = Math.max(0, Math.min(y0, y1)), bottom = Math.min(this.height - 1, Math.max(y0, y1));
        for (let y = top; y <= bottom; ++y)
            for (let x = left; x <= right; ++x)
                this.pixels[y * this.width + x] ^= kLineGrey;
        this.changed();
    }

    // How many pixels have exactly this colour ("#rrggbb").
    countColour(colourText) {
        const colour = parseColour(colourText);
        let n = 0;
        for (const p of this.pixels)
            if (p === colour)
                ++n;
        return n;
    }
}
