// Files the student keeps: downloads of saved experiments, files chosen in the browser, and
// the work in progress kept in the browser's own storage (IndexedDB) so that a closed tab or a
// crash loses nothing.

// Hands `bytes` to the browser as a download named `name`.
export function download(name, bytes, type = 'application/octet-stream') {
    const url = URL.createObjectURL(new Blob([bytes], { type }));
    const link = document.createElement('a');
    link.href = url;
    link.download = name;
    link.style.display = 'none';
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
}

// The rows of CSV text as the program writes it (cells separated by ",", a cell holding a
// comma, a quote or a line break in double quotes, its quotes doubled): an array of rows,
// each an array of cells; a blank line is an empty row.
export function parseCsv(text) {
    const rows = [];
    let row = [];
    let cell = '';
    let quoted = false;
    for (let i = 0; i < text.length; ++i) {
        const c = text[i];
        if (quoted) {
            if (c === '"' && text[i + 1] === '"') {
                cell += '"';
                ++i;
            } else if (c === '"') {
                quoted = false;
            } else {
                cell += c;
            }
        } else if (c === '"') {
            quoted = true;
        } else if (c === ',') {
            row.push(cell);
            cell = '';
        } else if (c === '\n') {
            row.push(cell);
            rows.push(row.length === 1 && row[0] === '' ? [] : row);
            row = [];
            cell = '';
        } else if (c !== '\r') {
            cell += c;
        }
    }
    if (cell !== '' || row.length > 0) {
        row.push(cell);
        rows.push(row);
    }
    return rows;
}

export async function readBytes(file) {
    return new Uint8Array(await file.arrayBuffer());
}

const kDatabase = 'talvane';
const kStore = 'work';
const kKey = 'in-progress';

function openStore() {
    return new Promise((resolve, reject) => {
        if (!('indexedDB' in globalThis)) {
            reject(new Error('no IndexedDB'));
            return;
        }
        const request = indexedDB.open(kDatabase, 1);
        request.onupgradeneeded = () => request.result.createObjectStore(kStore);
        request.onsuccess = () => resolve(request.result);
        request.onerror = () => reject(request.error);
    });
}

async function withStore(mode, action) {
    const db = await openStore();
    try {
        return await new Promise((resolve, reject) => {
            const transaction = db.transaction(kStore, mode);
            const request = action(transaction.objectStore(kStore));
            transaction.oncomplete = () => resolve(request ? request.result : undefined);
            transaction.onerror = () => reject(transaction.error);
        });
    } finally {
        db.close();
    }
}

// The work in progress: {qel, conditions, records, time} or undefined.
export function keptWork() {
    return withStore('readonly', (store) => store.get(kKey)).catch(() => undefined);
}

export function keepWork(work) {
    return withStore('readwrite', (store) => store.put(work, kKey)).catch(() => undefined);
}

export function forgetWork() {
    return withStore('readwrite', (store) => store.delete(kKey)).catch(() => undefined);
}
