// The receipt button of a session or package card. The core builds the PDF from the
// stored row with the tax settings as they stand; the file is then saved. One receipt
// is marked busy at a time: starting another moves the mark to it.
import { useSyncExternalStore } from 'react';
import { call } from '../data/api';
import { savePreparedFile, type PreparedFile } from '../data/native';
import { useI18n } from '../i18n/I18nContext';
import { useSettingsDraft } from '../settings/settingsContext';
import { ReceiptIcon } from '../ui/icons';

let busyId: string | null = null;
const listeners = new Set<() => void>();
function setBusy(id: string | null) {
  busyId = id;
  listeners.forEach((listener) => listener());
}
const subscribe = (listener: () => void) => {
  listeners.add(listener);
  return () => listeners.delete(listener);
};

export function ReceiptButton({ kind, id }: { kind: 'session' | 'package'; id: string }) {
  const { t, language } = useI18n();
  const settings = useSettingsDraft();
  const busy = useSyncExternalStore(subscribe, () => busyId === id);

  const issue = async () => {
    setBusy(id);
    try {
      const file = await call<PreparedFile>('issueReceipt', {
        kind,
        id,
        language: language.code,
        businessName: settings.astrologerName,
        taxConfig: settings.tax,
      });
      await savePreparedFile(file);
    } catch (error) {
      console.error('Receipt error:', error);
      window.alert(error instanceof Error ? error.message : String(error));
    } finally {
      if (busyId === id) setBusy(null);
    }
  };

  return (
    <button
      type="button"
      className="icon-button receipt-button"
      title={t('receiptBtn')}
      aria-label={t('receiptBtn')}
      data-receipt={id}
      disabled={busy}
      onClick={() => void issue()}>
      <ReceiptIcon size={14} />
    </button>
  );
}
