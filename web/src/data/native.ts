// The native commands of the desktop window, each with the fallback an ordinary
// browser offers when the bridge is absent (`orbisk serve`).
import { call, desktopBridge, fetchPreparedFile } from './api';

function downloadBlob(blob: Blob, fileName: string): void {
  const url = URL.createObjectURL(blob);
  const link = document.createElement('a');
  link.href = url;
  link.download = fileName;
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 0);
}

// A finished PDF (its bytes) to a file the user chooses. The boolean (saved/cancelled)
// is of no interest to callers; failures propagate so the caller can alert.
export async function saveBinaryFile(bytes: Uint8Array, fileName: string): Promise<void> {
  if (desktopBridge()) {
    await call('save_pdf', { bytes: Array.from(bytes), defaultName: fileName });
    return;
  }
  downloadBlob(new Blob([bytes as BlobPart], { type: 'application/pdf' }), fileName);
}

// A file the core prepared (a PDF report or receipt): the desktop window's save dialog
// writes it, a browser downloads it. The bytes never pass through the page as JSON.
// Resolves false when the user cancelled the dialog; failures propagate so the caller
// can say why.
export interface PreparedFile {
  fileId: string;
  fileName: string;
}

export async function savePreparedFile(file: PreparedFile): Promise<boolean> {
  if (desktopBridge()) {
    return (await call<boolean>('save_prepared_file', { fileId: file.fileId })) !== false;
  }
  downloadBlob(await fetchPreparedFile(file.fileId), file.fileName);
  return true;
}

// CSV text (the core already prepends the byte-order mark). Failures are only logged.
export async function saveCsvFile(content: string, fileName: string): Promise<void> {
  try {
    if (desktopBridge()) {
      await call('save_text', { content, defaultName: fileName });
      return;
    }
    downloadBlob(new Blob([content], { type: 'text/csv;charset=utf-8;' }), fileName);
  } catch (error) {
    console.error('CSV download failed:', error);
  }
}

export async function openExternalLink(url: string): Promise<void> {
  if (desktopBridge()) {
    try {
      await call('open_external', { url });
      return;
    } catch (error) {
      console.error('open_external failed, falling back to window.open:', error);
    }
  }
  window.open(url, '_blank');
}
