// A form's save: one run at a time (a second press while the first write runs does
// nothing, however quick), and a failure said on the page with the error's text, the
// form keeping what was typed. A lost answer is a failure too: the user may not assume
// the data was saved.
import { useCallback, useRef, useState } from 'react';

export function useSaveAction(): [saving: boolean, run: (save: () => Promise<void>) => Promise<void>] {
  const running = useRef(false);
  const [saving, setSaving] = useState(false);
  const run = useCallback(async (save: () => Promise<void>) => {
    if (running.current) return;
    running.current = true;
    setSaving(true);
    try {
      await save();
    } catch (error) {
      window.alert(error instanceof Error ? error.message : String(error));
    } finally {
      running.current = false;
      setSaving(false);
    }
  }, []);
  return [saving, run];
}
