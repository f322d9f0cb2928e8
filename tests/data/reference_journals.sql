/*
  The journals and notification counts in their plain set form: every
  source united, sorted and then read. The procedures of the schema must
  return exactly what these return; the tests install them under REF_ names
  next to the real ones.
*/

SET TERM ^ ;

/* Incoming documents that concern employee ISPOLN: he is their resolution
   author, one of their executors or must acquaint himself with them.
   One row per document, newest first. */
CREATE PROCEDURE REF_GET_JURNAL_VXOD (ISPOLN INTEGER)
RETURNS (
    ACQUAINT      SMALLINT,
    PR_KONTROL    SMALLINT,
    ID            INTEGER,
    NDOC          INTEGER,
    DAT_DOC       DATE,
    ID_VID_DOC    INTEGER,
    VID_DOC       VARCHAR(100),
    ID_VID_POST   INTEGER,
    VID_POST      VARCHAR(100),
    N_ISX         VARCHAR(50),
    DAT_ISX       DATE,
    ID_ISPOLN     INTEGER,
    AUTOR_RESOL   VARCHAR(130),
    DAT_ISPOLN    DATE,
    DAT_SN_KONTR  DATE,
    SODERG        VARCHAR(512),
    NAIM_ADRESAT  VARCHAR(256),
    ADRESAT       VARCHAR(256),
    PRIM          VARCHAR(2048))
AS
  DECLARE DOC INTEGER;
BEGIN
  IF (COALESCE(ISPOLN, 0) = 0) THEN EXIT;
  FOR SELECT d.ID_DOC FROM (
        SELECT r.ID AS ID_DOC FROM REGISTR r WHERE r.ISPOLN = :ISPOLN AND r.HARDOC = 0
        UNION
        SELECT e.ID_REG FROM ISPOLN_DOC e WHERE e.ISPOLN = :ISPOLN
        UNION
        SELECT a.ID_REG FROM ACQUAINT_DOC a WHERE a.ISPOLN = :ISPOLN) d
      ORDER BY d.ID_DOC DESC
      INTO :DOC
  DO
  BEGIN
    ID = NULL;
    SELECT r.ID, r.NDOC, r.DAT_DOC, r.VID_DOC, vd.NAIM, r.VID_POST, vp.NAIM,
           v.N_ISX, v.DAT_ISX, r.ISPOLN, i.FIO, v.DAT_ISPOLN, v.DAT_SN_KONTR,
           r.SODERG, r.ADRESAT, r.ADRESAT, r.PRIM
      FROM REGISTR r
      JOIN VXOD v ON v.ID_REG = r.ID
      LEFT JOIN VID_DOC vd ON vd.ID = r.VID_DOC
      LEFT JOIN VID_POST vp ON vp.ID = r.VID_POST
      LEFT JOIN SP_ISPOLN i ON i.ID = r.ISPOLN
      WHERE r.ID = :DOC AND r.HARDOC = 0
      INTO :ID, :NDOC, :DAT_DOC, :ID_VID_DOC, :VID_DOC, :ID_VID_POST, :VID_POST,
           :N_ISX, :DAT_ISX, :ID_ISPOLN, :AUTOR_RESOL, :DAT_ISPOLN, :DAT_SN_KONTR,
           :SODERG, :NAIM_ADRESAT, :ADRESAT, :PRIM;
    IF (ID IS NOT NULL) THEN
    BEGIN
      EXECUTE PROCEDURE GET_ACQUAINT_DOC (:ID, :ISPOLN) RETURNING_VALUES :ACQUAINT;
      EXECUTE PROCEDURE GET_PR_KONTROL (:ID) RETURNING_VALUES :PR_KONTROL;
      SUSPEND;
    END
  END
END^
/* Outgoing documents that concern employee ISPOLN: he is their author
   (ID_ISPOLN2, ISPOLN_DOC) or the manager who approves them (ID_ISPOLN1,
   OTVETSTV). One row per document, newest first. */
CREATE PROCEDURE REF_GET_JURNAL_ISXOD (ISPOLN INTEGER)
RETURNS (
    PR_UTVERGDEN  SMALLINT,
    ID            INTEGER,
    NDOC          INTEGER,
    DAT_DOC       DATE,
    ID_VID_DOC    INTEGER,
    VID_DOC       VARCHAR(100),
    ID_VID_POST   INTEGER,
    VID_POST      VARCHAR(100),
    ID_ISPOLN1    INTEGER,
    OTVETSTV      VARCHAR(130),
    ID_ISPOLN2    INTEGER,
    ISPOLN_DOC    VARCHAR(130),
    NAIM_ADRESAT  VARCHAR(256),
    ADRESAT       VARCHAR(256),
    SODERG        VARCHAR(512))
AS
  DECLARE DOC INTEGER;
BEGIN
  IF (COALESCE(ISPOLN, 0) = 0) THEN EXIT;
  FOR SELECT d.ID_DOC FROM (
        SELECT r.ID AS ID_DOC FROM REGISTR r WHERE r.ISPOLN = :ISPOLN AND r.HARDOC = 1
        UNION
        SELECT x.ID_REG FROM ISXOD x WHERE x.ID_ISPOLN = :ISPOLN
        UNION
        -- Sent for approval without an approver: any approver may take it.
        SELECT x.ID_REG FROM ISXOD x JOIN REGISTR r ON r.ID = x.ID_REG
          WHERE x.PR_UTVERGDEN = 0 AND r.NDOC IS NULL AND r.ISPOLN IS NULL) d
      ORDER BY d.ID_DOC DESC
      INTO :DOC
  DO
  BEGIN
    ID = NULL;
    SELECT x.PR_UTVERGDEN, r.ID, r.NDOC, r.DAT_DOC, r.VID_DOC, vd.NAIM, r.VID_POST, vp.NAIM,
           r.ISPOLN, i1.FIO, x.ID_ISPOLN, i2.FIO, r.ADRESAT, r.ADRESAT, r.SODERG
      FROM REGISTR r
      JOIN ISXOD x ON x.ID_REG = r.ID
      LEFT JOIN VID_DOC vd ON vd.ID = r.VID_DOC
      LEFT JOIN VID_POST vp ON vp.ID = r.VID_POST
      LEFT JOIN SP_ISPOLN i1 ON i1.ID = r.ISPOLN
      LEFT JOIN SP_ISPOLN i2 ON i2.ID = x.ID_ISPOLN
      WHERE r.ID = :DOC AND r.HARDOC = 1
      INTO :PR_UTVERGDEN, :ID, :NDOC, :DAT_DOC, :ID_VID_DOC, :VID_DOC, :ID_VID_POST, :VID_POST,
           :ID_ISPOLN1, :OTVETSTV, :ID_ISPOLN2, :ISPOLN_DOC, :NAIM_ADRESAT, :ADRESAT, :SODERG;
    IF (ID IS NOT NULL) THEN
      SUSPEND;
  END
END^
/* Breaches of the acquaintance time limit: acquaintance rows whose employee
   has not acquainted himself within P_AQCUAINT_TIME days of being given the
   document, or did so later. The limit arrives as text (a program
   parameter); a value that is not a number counts as 0 days.
   One row per document and employee, newest documents first. */
CREATE PROCEDURE REF_GET_JURNAL_AQCUAINT (P_AQCUAINT_TIME VARCHAR(20))
RETURNS (
    ACQUAINT      SMALLINT,
    PR_KONTROL    SMALLINT,
    ID            INTEGER,
    NDOC          INTEGER,
    DAT_DOC       DATE,
    ID_VID_DOC    INTEGER,
    VID_DOC       VARCHAR(100),
    ID_VID_POST   INTEGER,
    VID_POST      VARCHAR(100),
    N_ISX         VARCHAR(50),
    DAT_ISX       DATE,
    ID_ISPOLN     INTEGER,
    FAM           VARCHAR(130),
    DAT_AQCUAINT  DATE,
    DAT_ISPOLN    DATE,
    DAT_SN_KONTR  DATE,
    SODERG        VARCHAR(512),
    NAIM_ADRESAT  VARCHAR(256),
    ADRESAT       VARCHAR(256),
    PRIM          VARCHAR(2048))
AS
  DECLARE DAYS INTEGER;
  DECLARE DOC INTEGER;
  DECLARE EMP INTEGER;
BEGIN
  DAYS = 0;
  BEGIN
    DAYS = CAST(TRIM(P_AQCUAINT_TIME) AS INTEGER);
    WHEN ANY DO DAYS = 0;
  END
  DAYS = MAXVALUE(COALESCE(DAYS, 0), 0);

  FOR SELECT a.ID_REG, a.ISPOLN, a.DAT_ACQUAINT
        FROM ACQUAINT_DOC a
        WHERE a.DAT_POLUCH IS NOT NULL
          AND ((a.DAT_ACQUAINT IS NULL AND CURRENT_DATE - a.DAT_POLUCH > :DAYS)
               OR (a.DAT_ACQUAINT - a.DAT_POLUCH > :DAYS))
        ORDER BY a.ID_REG DESC, a.ID
        INTO :DOC, :EMP, :DAT_AQCUAINT
  DO
  BEGIN
    ID = NULL;
    SELECT r.ID, r.NDOC, r.DAT_DOC, r.VID_DOC, vd.NAIM, r.VID_POST, vp.NAIM,
           v.N_ISX, v.DAT_ISX, v.DAT_ISPOLN, v.DAT_SN_KONTR,
           r.SODERG, r.ADRESAT, r.ADRESAT, r.PRIM
      FROM REGISTR r
      LEFT JOIN VXOD v ON v.ID_REG = r.ID
      LEFT JOIN VID_DOC vd ON vd.ID = r.VID_DOC
      LEFT JOIN VID_POST vp ON vp.ID = r.VID_POST
      WHERE r.ID = :DOC
      INTO :ID, :NDOC, :DAT_DOC, :ID_VID_DOC, :VID_DOC, :ID_VID_POST, :VID_POST,
           :N_ISX, :DAT_ISX, :DAT_ISPOLN, :DAT_SN_KONTR,
           :SODERG, :NAIM_ADRESAT, :ADRESAT, :PRIM;
    IF (ID IS NOT NULL) THEN
    BEGIN
      ID_ISPOLN = EMP;
      FAM = NULL;
      SELECT i.FIO FROM SP_ISPOLN i WHERE i.ID = :EMP INTO :FAM;
      ACQUAINT = IIF(DAT_AQCUAINT IS NULL, 0, 1);
      EXECUTE PROCEDURE GET_PR_KONTROL (:ID) RETURNING_VALUES :PR_KONTROL;
      SUSPEND;
    END
  END
END^
/* Incoming documents the employee still has to acquaint himself with. */
CREATE PROCEDURE REF_GET_NEW_DOC_USER (P_USER_NAME VARCHAR(63))
RETURNS (P_COUNT_NEW_DOC INTEGER)
AS
  DECLARE EMP INTEGER;
BEGIN
  P_COUNT_NEW_DOC = 0;
  EXECUTE PROCEDURE GET_ISPOLN_FROM_TEXT (:P_USER_NAME) RETURNING_VALUES :EMP;
  IF (EMP > 0) THEN
    SELECT COUNT(*) FROM (
        SELECT e.ID_REG AS ID_DOC FROM ISPOLN_DOC e JOIN REGISTR r ON r.ID = e.ID_REG
          WHERE e.ISPOLN = :EMP AND e.DAT_ACQUAINT IS NULL AND r.HARDOC = 0
        UNION
        SELECT a.ID_REG FROM ACQUAINT_DOC a JOIN REGISTR r ON r.ID = a.ID_REG
          WHERE a.ISPOLN = :EMP AND a.DAT_ACQUAINT IS NULL AND r.HARDOC = 0
        UNION
        SELECT r.ID FROM REGISTR r JOIN VXOD v ON v.ID_REG = r.ID
          WHERE r.ISPOLN = :EMP AND r.HARDOC = 0 AND v.DAT_ACQUAINT IS NULL
            AND COALESCE(TRIM(v.RESOLUCY), '') = '') d
      INTO :P_COUNT_NEW_DOC;
  SUSPEND;
END^
/* Documents with an open control date that has come (today or earlier)
   whose responsible person or one of whose executors is the employee. */
CREATE PROCEDURE REF_GET_INFO_DOC_KONTROL (P_USER_NAME VARCHAR(63))
RETURNS (P_COUNT_DOC_KONTROL INTEGER)
AS
  DECLARE EMP INTEGER;
  DECLARE DUE DATE;
BEGIN
  P_COUNT_DOC_KONTROL = 0;
  EXECUTE PROCEDURE GET_ISPOLN_FROM_TEXT (:P_USER_NAME) RETURNING_VALUES :EMP;
  /* A control date has come once the last working day has reached it. */
  EXECUTE PROCEDURE LAST_WORKING_DAY (CURRENT_DATE) RETURNING_VALUES :DUE;
  IF (EMP > 0) THEN
    SELECT COUNT(*) FROM (
        SELECT v.ID_REG AS ID_DOC FROM VXOD v
          WHERE IIF(v.DAT_ISPOLN IS NOT NULL AND v.DAT_SN_KONTR IS NULL, 1, 0) = 1
            AND v.DAT_ISPOLN <= :DUE
        UNION
        SELECT k.ID_REG FROM KONTROL k
          WHERE k.DAT_SN_KONTROL IS NULL AND k.DAT_KONTROL <= :DUE) d
      JOIN REGISTR r ON r.ID = d.ID_DOC
      WHERE r.ISPOLN = :EMP
         OR EXISTS (SELECT 1 FROM ISPOLN_DOC e WHERE e.ID_REG = d.ID_DOC AND e.ISPOLN = :EMP)
      INTO :P_COUNT_DOC_KONTROL;
  SUSPEND;
END^

SET TERM ; ^

COMMIT;
