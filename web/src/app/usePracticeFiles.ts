// The sidebar's backup actions: export (download, or the save dialog in the desktop
// window), import of a chosen file after the confirmation, and the demo data. The core
// checks and restores; the page asks, shows its messages and reloads every view.
import { useCallback, useState } from 'react';
import { call } from '../data/api';
import { savePreparedFile } from '../data/native';
import { useI18n } from '../i18n/I18nContext';
import { useWrite } from '../data/dataContext';

// Larger files are refused before they are read, as the core would refuse them.
const MAX_BACKUP_BYTES = 256 * 1024 * 1024;

export function usePracticeFiles(onPracticeReplaced: () => void) {
  const { t, language } = useI18n();
  const write = useWrite();
  const [busy, setBusy] = useState<'export' | 'import' | 'demo' | null>(null);

  const exportBackup = useCallback(async () => {
    setBusy('export');
    try {
      const file = await call<{ fileId: string; fileName: string }>('exportBackup', { prepare: true });
      await savePreparedFile(file);
    } catch (error) {
      console.error('Yedek alınamadı:', error);
    } finally {
      setBusy(null);
    }
  }, []);

  const importBackup = useCallback(
    async (file: File) => {
      if (file.size > MAX_BACKUP_BYTES) {
        window.alert(t('backupRefused', { reason: `${file.name}: > 256 MB` }));
        return;
      }
      const text = await file.text();
      if (text === '') return; // an empty file does nothing
      setBusy('import');
      try {
        // A file the core refuses is named before the user is asked to wipe anything. The
        // core keeps the checked file, so the restore names it rather than sending it again.
        const { checkId } = await call<{ checkId: string }>('restoreBackup', {
          text,
          language: language.code,
          checkOnly: true,
        });
        if (!window.confirm(t('confirmWipe'))) {
          void call('forgetCheckedBackup', { checkId }).catch((error) =>
            console.error('Yedek yüklenirken hata:', error),
          );
          return;
        }
        await write('restoreBackup', { checkId, language: language.code });
        onPracticeReplaced();
        window.alert(t('backupLoaded'));
      } catch (error) {
        console.error('Yedek yüklenirken hata:', error);
        window.alert(error instanceof Error ? error.message : String(error));
      } finally {
        setBusy(null);
      }
    },
    [t, language.code, write, onPracticeReplaced],
  );

  const loadDemoData = useCallback(async () => {
    setBusy('demo');
    try {
      await write('loadSampleData', { language: language.code });
      onPracticeReplaced();
      window.alert(t('loadDataSuccess'));
    } catch (error) {
      console.error('Örnek veri yüklenirken hata:', error);
    } finally {
      setBusy(null);
    }
  }, [t, language.code, write, onPracticeReplaced]);

  return { busy, exportBackup, importBackup, loadDemoData };
}
