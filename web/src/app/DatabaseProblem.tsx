// Says so when the practice could not be opened or loaded, instead of showing an empty
// workspace that looks like lost data: what happened, what the user can do, where the
// log is. While the core retries (a full disk), it watches and reloads every view as
// soon as the practice is open.
import { useEffect, useRef, useState } from 'react';
import { call } from '../data/api';
import { useI18n } from '../i18n/I18nContext';

interface DatabaseState {
  loading: boolean;
  error: string | null;
  diskFull?: boolean;
  dataDir?: string;
  logPath?: string;
}

const POLL_MS = 2000;

interface DatabaseProblemProps {
  loadFailure: string | null; // the reason the last load failed, null when it worked
  onRecovered: () => void; // ask every view again
}

export function DatabaseProblem({ loadFailure, onRecovered }: DatabaseProblemProps) {
  const { t } = useI18n();
  const [state, setState] = useState<DatabaseState | null>(null);
  const wasFailing = useRef(false);
  const recovered = useRef(onRecovered);
  recovered.current = onRecovered;

  // Asked when a load fails, then again every moment while the database is not open.
  useEffect(() => {
    if (!loadFailure) {
      setState(null);
      return;
    }
    let cancelled = false;
    let timer: number | undefined;
    const ask = async () => {
      try {
        const fresh = await call<DatabaseState>('databaseState');
        if (cancelled) return;
        setState(fresh);
        if (fresh.error) wasFailing.current = true;
        if (fresh.loading || fresh.error) {
          timer = window.setTimeout(ask, POLL_MS);
        } else if (wasFailing.current) {
          wasFailing.current = false;
          recovered.current();
        }
      } catch {
        if (!cancelled) timer = window.setTimeout(ask, POLL_MS);
      }
    };
    void ask();
    return () => {
      cancelled = true;
      window.clearTimeout(timer);
    };
  }, [loadFailure]);

  if (!loadFailure || !state || state.loading) return null;
  const detail = state.error
    ? state.diskFull
      ? t('databaseDiskFull', { dir: state.dataDir ?? '' })
      : t('databaseOpenFailed', { reason: state.error })
    : t('databaseLoadFailed', { reason: loadFailure });
  return (
    <section className="database-problem" role="alert">
      <h2>{t('databaseProblemTitle')}</h2>
      <p>{detail}</p>
      {state.logPath && <p className="database-problem-log">{t('databaseLogHint', { path: state.logPath })}</p>}
      {!state.error && (
        <button type="button" className="button-secondary" onClick={onRecovered}>
          {t('tryAgainBtn')}
        </button>
      )}
    </section>
  );
}
