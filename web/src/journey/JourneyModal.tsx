// The client journey window: the core builds the journey once when the window opens (the
// strip, the legend, the two lists with their dates) and this view shows it; the story is
// asked of the model on demand and forgotten when the window closes.
import { useEffect, useRef, useState } from 'react';
import { call } from '../data/api';
import { type ModelFailureTexts, modelSettingsArgs, requireAccessKey, runModelRequest } from '../ai/modelAction';
import { insertSvg } from '../shared/insertSvg';
import { useI18n } from '../i18n/I18nContext';
import { Modal } from '../ui/Modal';
import { useWrite } from '../data/dataContext';
import './journey.css';

type JourneyKind = 'session' | 'transit' | 'return';

interface JourneyListEvent {
  kind: JourneyKind;
  colour: string;
  title: string;
  detail: string | null;
  dateStr: string;
  day: string; // the UTC calendar day in the UI language
}

interface JourneyAnswer {
  clientName: string;
  nowMs: number;
  svg: string;
  legend: { kind: JourneyKind; label: string; colour: string }[];
  past: JourneyListEvent[];
  upcoming: JourneyListEvent[];
}

const JOURNEY_STORY_FAILURE: ModelFailureTexts = {
  logLabel: 'Journey narrative error:',
  prefix: 'errorPrefix',
  fallback: 'networkError',
};

interface JourneyModalProps {
  client: { id: string; name: string };
  onClose: () => void;
}

export function JourneyModal({ client, onClose }: JourneyModalProps) {
  const { t, language } = useI18n();
  const [journey, setJourney] = useState<JourneyAnswer | null>(null);
  const [failure, setFailure] = useState('');
  const [story, setStory] = useState('');
  const [narrating, setNarrating] = useState(false);
  const plot = useRef<HTMLDivElement>(null);
  const write = useWrite();

  // Built once per opening, in the language of that moment. A write: the core may store
  // the coordinates it looked up, and the views showing the client then ask again.
  const openingLanguage = useRef(language.code);
  useEffect(() => {
    let cancelled = false;
    write<JourneyAnswer>('buildJourney', { clientId: client.id, language: openingLanguage.current })
      .then((answer) => {
        if (!cancelled) setJourney(answer);
      })
      .catch((error: unknown) => {
        console.error('Error building the journey:', error);
        if (!cancelled) setFailure(error instanceof Error ? error.message : String(error));
      });
    return () => {
      cancelled = true;
    };
  }, [client.id, write]);

  useEffect(() => {
    if (plot.current && journey) insertSvg(plot.current, journey.svg);
  }, [journey]);

  const narrate = async () => {
    if (!journey || !(await requireAccessKey(t('apiKeyMissing')))) return;
    setNarrating(true);
    const answer = await runModelRequest(
      () =>
        call<{ text: string }>('askModel', {
          ...modelSettingsArgs(),
          kind: 'journey',
          clientId: client.id,
          nowMs: journey.nowMs,
          language: language.code,
        }),
      JOURNEY_STORY_FAILURE,
      language.code,
    );
    setNarrating(false);
    if (answer) setStory(answer.text);
  };

  return (
    <Modal
      id="journey"
      title={`${journey?.clientName ?? client.name} · ${t('journeyTitle')}`}
      width={896}
      enlargeable
      closeLabel={t('dismiss')}
      onClose={onClose}>
      <div className="journey">
        <p className="journey-sub">{t('journeySub')}</p>
        {failure ? (
          <p className="journey-failure" role="alert">
            {t('journeyLoadFailed', { reason: failure })}
          </p>
        ) : !journey ? (
          <p className="journey-loading" role="status">
            {t('journeyLoading')}
          </p>
        ) : null}
        <div ref={plot} className="journey-plot" hidden={!journey} />
        {journey && (
          <>
            <div className="journey-legend">
              {journey.legend.map((entry) => (
                <span key={entry.kind} data-kind={entry.kind}>
                  <span className="journey-dot journey-legend-dot" style={{ background: entry.colour }} />
                  {entry.label}
                </span>
              ))}
            </div>
            <div className="journey-lists">
              <JourneyList
                className="journey-past"
                heading={t('journeyPast')}
                events={journey.past}
                empty={t('timeMapNone')}
              />
              <JourneyList
                className="journey-upcoming"
                heading={t('journeyUpcoming')}
                events={journey.upcoming}
                empty={t('timeMapNone')}
              />
            </div>
            <div className="journey-narrate">
              <button type="button" className="button-secondary" disabled={narrating} onClick={() => void narrate()}>
                {narrating ? t('interpreting') : t('journeyNarrativeBtn')}
              </button>
              {story && <div className="journey-story">{story}</div>}
            </div>
          </>
        )}
      </div>
    </Modal>
  );
}

function JourneyList({
  className,
  heading,
  events,
  empty,
}: {
  className: string;
  heading: string;
  events: JourneyListEvent[];
  empty: string;
}) {
  return (
    <section className={`journey-list ${className}`}>
      <h4>{heading}</h4>
      {events.length === 0 ? (
        <p className="journey-empty">{empty}</p>
      ) : (
        <ul>
          {events.map((e, i) => (
            <li key={i} data-kind={e.kind} data-date={e.dateStr}>
              <span className="journey-dot" style={{ background: e.colour }} />
              <span className="journey-row-text">
                <span className="journey-row-title">{e.title}</span>
                {e.detail && <span className="journey-row-detail"> · {e.detail}</span>}
              </span>
              <span className="journey-row-day">{e.day}</span>
            </li>
          ))}
        </ul>
      )}
    </section>
  );
}
