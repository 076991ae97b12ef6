// Settings action: look up coordinates for every client that has none, then say how many
// were found. The button is disabled while the run lasts.
import { useState } from 'react';
import { useI18n } from '../i18n/I18nContext';
import { useWrite } from '../data/dataContext';

export function ResolveLocationsButton() {
  const { t } = useI18n();
  const write = useWrite();
  const [busy, setBusy] = useState(false);
  const run = async () => {
    setBusy(true);
    try {
      const { count } = await write<{ count: number }>('resolveClientLocations');
      window.alert(t('geocodeBackfillDone', { n: count }));
    } catch (error) {
      console.error('Error resolving locations:', error instanceof Error ? error.message : 'failed');
    } finally {
      setBusy(false);
    }
  };
  return (
    <button type="button" className="button-secondary" disabled={busy} onClick={() => void run()}>
      {busy ? t('geocodeBackfillRunning') : t('geocodeBackfillBtn')}
    </button>
  );
}
