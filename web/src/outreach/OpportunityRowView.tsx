// One line of the outreach panel: tier dot, title chip and badges, the date line with the
// countdown and profection, and the actions in their fixed order. Writes go through the
// workspace's write, so the panel and the figures ask again afterwards.
import { useState } from 'react';
import { openExternalLink } from '../data/native';
import { useChartViewer } from '../chart/ChartViewer';
import { useI18n } from '../i18n/I18nContext';
import { useWrite } from '../data/dataContext';
import { call } from '../data/api';
import { type ModelFailureTexts, modelSettingsArgs, requireAccessKey, runModelRequest } from '../ai/modelAction';
import { Modal } from '../ui/Modal';
import { useOutreach } from './OutreachProvider';
import { TIER_COLOURS, type OpportunityGroup, type OpportunityRow } from './outreachTypes';

const TALKING_POINTS_FAILURE: ModelFailureTexts = {
  logLabel: 'Talking points error:',
  prefix: 'errorPrefix',
  fallback: 'networkError',
};

interface OpportunityRowViewProps {
  row: OpportunityRow;
  group: OpportunityGroup;
  onChanged: () => void; // a derived row was dismissed (a preference, not a table write)
}

export function OpportunityRowView({ row, group, onChanged }: OpportunityRowViewProps) {
  const { t, language } = useI18n();
  const write = useWrite();
  const chartViewer = useChartViewer();
  const { openComposer, openClientCard } = useOutreach();
  const [problem, setProblem] = useState('');
  const [interpreting, setInterpreting] = useState(false);
  const [talkingPoints, setTalkingPoints] = useState<string | null>(null);
  const isTransit = row.kind === 'transit';
  const contacted = row.status === 'contacted';

  const act = async (run: () => Promise<unknown>) => {
    try {
      setProblem('');
      await run();
    } catch (error) {
      setProblem(t('outreachActionFailed', { reason: error instanceof Error ? error.message : '' }));
    }
  };

  const reachOut = () =>
    openComposer(
      { id: group.clientId, name: group.name, email: group.email },
      row.templateIndex,
      isTransit && row.targetDate ? { name: row.title, date: row.targetDate } : null,
      row.profection ?? null,
    );

  const openChart = () =>
    void chartViewer.openChart(
      isTransit
        ? { kind: 'transit', clientId: row.clientId, date: row.targetDate }
        : { kind: 'natal', clientId: row.clientId },
    );

  const askTalkingPoints = async () => {
    if (!(await requireAccessKey(t('apiKeyMissing')))) return;
    setInterpreting(true);
    const answer = await runModelRequest(
      () =>
        call<{ text: string }>('askModel', {
          ...modelSettingsArgs(),
          kind: 'talkingPoints',
          clientId: row.clientId,
          title: row.title,
          targetDate: row.targetDate,
          profection: row.profection,
          language: language.code,
        }),
      TALKING_POINTS_FAILURE,
      language.code,
    );
    setInterpreting(false);
    if (answer) setTalkingPoints(answer.text);
  };

  return (
    <div className={`outreach-row${contacted || row.past ? ' is-dimmed' : ''}`} data-key={row.key}>
      <div className="outreach-row-title">
        <span className="tier-dot small" style={{ background: TIER_COLOURS[row.tier] }} />
        {row.solarReturn && <span aria-hidden="true">🎂</span>}
        <span className="outreach-title-chip">{row.title}</span>
        {row.kind === 'dormant' && <span className="outreach-badge">{t('reengageBadge')}</span>}
        {row.kind === 'followup' && <span className="outreach-badge">{t('followupBadge')}</span>}
        {contacted && <span className="outreach-badge is-contacted">✓ {t('contactedBadge')}</span>}
      </div>
      <div className="outreach-row-line">
        <span>{row.dateLine}</span>
        {row.countdown && <span className="outreach-countdown">{row.countdown}</span>}
        {row.profectionLine && <span className="outreach-profection">{row.profectionLine}</span>}
      </div>
      <div className="outreach-row-actions">
        {row.canEmail && (
          <button type="button" className="button-secondary" title={t('reachOutTitle')} onClick={reachOut}>
            ✉ {t('reachOut')}
          </button>
        )}
        {row.whatsApp && (
          <button
            type="button"
            className="button-secondary"
            data-href={row.whatsApp}
            onClick={() => void openExternalLink(row.whatsApp ?? '')}>
            {t('whatsAppTitle')}
          </button>
        )}
        <button type="button" className="button-secondary" title={t('chartTitle')} onClick={openChart}>
          {t('chartShort')}
        </button>
        <button
          type="button"
          className="button-secondary"
          disabled={interpreting}
          onClick={() => void askTalkingPoints()}>
          {interpreting ? t('interpreting') : t('talkingPointsBtn')}
        </button>
        <button type="button" className="button-secondary" onClick={() => openClientCard(row.clientId)}>
          {t('cardOpen')}
        </button>
        {isTransit && !contacted && (
          <button
            type="button"
            className="icon-button"
            title={t('markContactedTitle')}
            aria-label={t('markContactedTitle')}
            onClick={() => void act(() => write('markOpportunityContacted', { alertId: row.alertId }))}>
            ✓
          </button>
        )}
        {isTransit && (
          <button
            type="button"
            className="icon-button"
            title={t('snoozeTitle')}
            aria-label={t('snoozeTitle')}
            onClick={() => void act(() => write('snoozeOpportunity', { alertId: row.alertId, days: 7 }))}>
            ⏰
          </button>
        )}
        <button
          type="button"
          className="icon-button"
          title={t('dismiss')}
          aria-label={t('dismiss')}
          onClick={() =>
            void act(async () => {
              if (isTransit) await write('dismissOpportunity', { alertId: row.alertId });
              else {
                await call('dismissDerivedOpportunity', { key: row.key });
                onChanged();
              }
            })
          }>
          ✕
        </button>
      </div>
      {problem && (
        <p className="outreach-problem" role="alert">
          {problem}
        </p>
      )}
      {talkingPoints !== null && (
        <Modal
          id="talkingPoints"
          width={672}
          closeLabel={t('dismiss')}
          onClose={() => setTalkingPoints(null)}
          title={`${t('talkingPointsTitle')} · ${group.name} · ${row.title}`}>
          <div className="outreach-talking-points">{talkingPoints}</div>
        </Modal>
      )}
    </div>
  );
}
