/*
  Journal of changes: who changed what, when and from which workstation.

  Runs after the roles and grants: the journal, its generator and its
  exception are granted to no role for writing, so only the triggers (and,
  for a registration counter, AUDIT_COUNTER_CHANGE) write it; the
  administrator alone reads it.
*/

CREATE GENERATOR GEN_AUDIT_LOG_ID;

/* The journal of changes: one row per inserted, changed or deleted row of a
   document table, a satellite of a document, a reference book or an
   employee's link to a login, and one per change of a registration
   counter. Written only by the triggers below and AUDIT_COUNTER_CHANGE;
   nobody may change or delete a row. OPERATION: INSERT, UPDATE, DELETE, or for the
   changes of a document's state NUMBER (its registration number), APPROVAL
   (approval of an outgoing document), CONTROL (removal from control or its
   undoing), and COUNTER for a change of a registration counter (TABLE_NAME
   the generator, see AUDIT_COUNTER_CHANGE). CHANGES: "column: value" for a
   new or deleted row, "column: old -> new" for a change, separated by "; ". */
CREATE TABLE AUDIT_LOG (
    ID           BIGINT NOT NULL,
    DT           TIMESTAMP NOT NULL,
    USER_NAME    VARCHAR(63),
    ROLE_NAME    VARCHAR(63),
    WORKSTATION  VARCHAR(255),
    TABLE_NAME   VARCHAR(63) NOT NULL,
    ROW_ID       INTEGER,
    ID_REG       INTEGER,
    OPERATION    VARCHAR(20) NOT NULL,
    CHANGES      VARCHAR(16000),
    /* Descending: the whole journal newest first (ORDER BY ID DESC, the list
       of changes) is read along it instead of sorting every row. */
    CONSTRAINT PK_AUDIT_LOG PRIMARY KEY (ID) USING DESCENDING INDEX PK_AUDIT_LOG
);

/* A document's history, a user's changes, changes of a period. */
CREATE INDEX IDX_AUDIT_LOG_ID_REG ON AUDIT_LOG (ID_REG, ID);
CREATE INDEX IDX_AUDIT_LOG_USER ON AUDIT_LOG (USER_NAME, DT);
CREATE INDEX IDX_AUDIT_LOG_DT ON AUDIT_LOG (DT);

CREATE EXCEPTION E_AUDIT_LOG_READ_ONLY 'Журнал изменений не может быть изменён';

COMMIT;

SET TERM ^ ;

/* Time, login, role and workstation come from the server and the session,
   whatever an insert says. WORKSTATION is the client's address and the host
   name the program reports on connecting. */
CREATE OR ALTER TRIGGER AUDIT_LOG_BI FOR AUDIT_LOG ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  NEW.ID = GEN_ID(GEN_AUDIT_LOG_ID, 1);
  NEW.DT = CURRENT_TIMESTAMP;
  NEW.USER_NAME = CURRENT_USER;
  NEW.ROLE_NAME = CURRENT_ROLE;
  NEW.WORKSTATION = SUBSTRING(TRIM(COALESCE(RDB$GET_CONTEXT('SYSTEM', 'CLIENT_ADDRESS'), '') || ' '
                                   || COALESCE(RDB$GET_CONTEXT('USER_SESSION', 'WORKSTATION'), ''))
                              FROM 1 FOR 255);
END^

CREATE OR ALTER TRIGGER AUDIT_LOG_BUD FOR AUDIT_LOG ACTIVE BEFORE UPDATE OR DELETE POSITION 0 AS
BEGIN
  EXCEPTION E_AUDIT_LOG_READ_ONLY;
END^

/* Journal triggers: one AFTER INSERT OR UPDATE OR DELETE trigger per
   journaled table, written from the table's own columns, so that a column
   added later is journaled once this block runs again. Blobs are journaled
   by their size, never by their bytes; computed columns are left out, and
   so is the text the program recognises in an electronic copy (FILE_DOC.
   COPY_TEXT): a copy is journaled by its name and sizes alone. */
EXECUTE BLOCK
AS
  DECLARE T VARCHAR(63);
  DECLARE C VARCHAR(63);
  DECLARE IS_BLOB SMALLINT;
  DECLARE N_VAL VARCHAR(400) CHARACTER SET WIN1251;
  DECLARE O_VAL VARCHAR(400) CHARACTER SET WIN1251;
  DECLARE INS VARCHAR(10000) CHARACTER SET WIN1251;
  DECLARE UPD VARCHAR(10000) CHARACTER SET WIN1251;
  DECLARE DEL VARCHAR(10000) CHARACTER SET WIN1251;
  DECLARE STATE_ACT VARCHAR(2000);
  DECLARE DOC VARCHAR(300);
  DECLARE SRC VARCHAR(32000) CHARACTER SET WIN1251;
BEGIN
  FOR SELECT TRIM(r.RDB$RELATION_NAME) FROM RDB$RELATIONS r
      WHERE r.RDB$RELATION_NAME IN ('REGISTR', 'VXOD', 'ISXOD', 'ISXOD_DOP_ADRESS', 'ISPOLN_DOC',
                                    'ACQUAINT_DOC', 'KONTROL', 'MOVE_VXOD', 'MARK', 'FILE_DOC',
                                    'RESOLUCY_HISTORY',
                                    'VID_DOC', 'VID_POST', 'SP_DOLGNOST', 'SP_PODRAZDELEN', 'SP_RESOL',
                                    'SP_ST_DOC', 'SP_MARK', 'SP_ADRESAT', 'SP_NOMENKLATURE', 'SP_DELO',
                                    'SP_ISPOLN', 'ISPOLN_PODR_HISTORY', 'STRUCTURA', 'NOMENKLATURE',
                                    'PRN_POLUCH')
      INTO :T
  DO
  BEGIN
    INS = ''; UPD = ''; DEL = '';
    FOR SELECT TRIM(rf.RDB$FIELD_NAME), IIF(f.RDB$FIELD_TYPE = 261, 1, 0)
        FROM RDB$RELATION_FIELDS rf JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE
        WHERE rf.RDB$RELATION_NAME = :T AND f.RDB$COMPUTED_BLR IS NULL AND rf.RDB$FIELD_NAME <> 'ID'
          AND NOT (rf.RDB$RELATION_NAME = 'FILE_DOC' AND rf.RDB$FIELD_NAME = 'COPY_TEXT')
        ORDER BY rf.RDB$FIELD_POSITION
        INTO :C, :IS_BLOB
    DO
    BEGIN
      IF (IS_BLOB = 1) THEN
      BEGIN
        N_VAL = 'IIF(NEW."' || C || '" IS NULL, ''null'', OCTET_LENGTH(NEW."' || C || '") || '' байт'')';
        O_VAL = 'IIF(OLD."' || C || '" IS NULL, ''null'', OCTET_LENGTH(OLD."' || C || '") || '' байт'')';
      END
      ELSE
      BEGIN
        N_VAL = 'IIF(NEW."' || C || '" IS NULL, ''null'', ''"'' || NEW."' || C || '" || ''"'')';
        O_VAL = 'IIF(OLD."' || C || '" IS NULL, ''null'', ''"'' || OLD."' || C || '" || ''"'')';
      END
      INS = INS || '    IF (NEW."' || C || '" IS NOT NULL) THEN CH = CH || ''; ' || C || ': '' || ' || N_VAL || ';
';
      UPD = UPD || '    IF (NEW."' || C || '" IS DISTINCT FROM OLD."' || C || '") THEN CH = CH || ''; ' || C
                || ': '' || ' || O_VAL || ' || '' -> '' || ' || N_VAL || ';
';
      DEL = DEL || '    IF (OLD."' || C || '" IS NOT NULL) THEN CH = CH || ''; ' || C || ': '' || ' || O_VAL || ';
';
    END

    /* The document a row belongs to. */
    DOC = CASE
            WHEN T = 'REGISTR' THEN 'COALESCE(NEW.ID, OLD.ID)'
            WHEN T IN ('MOVE_VXOD', 'RESOLUCY_HISTORY') THEN
              '(SELECT v.ID_REG FROM VXOD v WHERE v.ID = COALESCE(NEW.ID_VXOD, OLD.ID_VXOD))'
            WHEN EXISTS (SELECT 1 FROM RDB$RELATION_FIELDS rf
                         WHERE rf.RDB$RELATION_NAME = :T AND rf.RDB$FIELD_NAME = 'ID_REG')
              THEN 'COALESCE(NEW.ID_REG, OLD.ID_REG)'
            ELSE 'NULL'
          END;

    /* Changes of a document's state get an action of their own. */
    STATE_ACT = CASE T
      WHEN 'REGISTR' THEN
        '    IF (NEW.NDOC IS DISTINCT FROM OLD.NDOC) THEN ACT = ''NUMBER'';
'
      WHEN 'ISXOD' THEN
        '    IF (NEW.PR_UTVERGDEN IS DISTINCT FROM OLD.PR_UTVERGDEN) THEN ACT = ''APPROVAL'';
'
      WHEN 'VXOD' THEN
        '    IF (NEW.DAT_SN_KONTR IS DISTINCT FROM OLD.DAT_SN_KONTR) THEN ACT = ''CONTROL'';
'
      WHEN 'KONTROL' THEN
        '    IF (NEW.DAT_SN_KONTROL IS DISTINCT FROM OLD.DAT_SN_KONTROL) THEN ACT = ''CONTROL'';
'
      ELSE '' END;

    SRC = 'CREATE OR ALTER TRIGGER "AUDIT_' || T || '" FOR "' || T || '" ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 32000
AS
  DECLARE CH VARCHAR(16000) = '''';
  DECLARE ACT VARCHAR(20);
BEGIN
  IF (INSERTING) THEN
  BEGIN
    ACT = ''INSERT'';
' || INS || '  END
  ELSE IF (UPDATING) THEN
  BEGIN
    ACT = ''UPDATE'';
' || UPD || '    IF (CH = '''') THEN EXIT;
' || STATE_ACT || '  END
  ELSE
  BEGIN
    ACT = ''DELETE'';
' || DEL || '  END
  INSERT INTO AUDIT_LOG (TABLE_NAME, ROW_ID, ID_REG, OPERATION, CHANGES)
  VALUES (''' || T || ''', COALESCE(NEW.ID, OLD.ID), ' || DOC || ', :ACT, SUBSTRING(:CH FROM 3));
END';
    EXECUTE STATEMENT SRC;
    EXECUTE STATEMENT 'GRANT INSERT ON AUDIT_LOG TO TRIGGER "AUDIT_' || T || '"';
    IF (DOC STARTING WITH '(SELECT') THEN
      EXECUTE STATEMENT 'GRANT SELECT ON VXOD TO TRIGGER "AUDIT_' || T || '"';
  END
END^




SET TERM ; ^

COMMIT;

SET TERM ^ ;

/* A change of a registration counter (SET_NDOC): the counter is a
   generator, so no row changes and no trigger sees it. One row with
   OPERATION COUNTER, TABLE_NAME the generator and CHANGES "value: old ->
   new", written in a transaction of its own: the change of a generator
   stays when the caller's transaction is rolled back, and so does its row.
   The caller's transaction must be read-write (an autonomous transaction
   takes over its read-only mode). */
CREATE OR ALTER PROCEDURE AUDIT_COUNTER_CHANGE (P_TABLE VARCHAR(63), P_OLD BIGINT, P_NEW BIGINT)
AS
BEGIN
  IN AUTONOMOUS TRANSACTION DO
    INSERT INTO AUDIT_LOG (TABLE_NAME, OPERATION, CHANGES)
    VALUES (:P_TABLE, 'COUNTER',
            'value: ' || COALESCE(CAST(:P_OLD AS VARCHAR(20)), 'null') || ' -> '
            || COALESCE(CAST(:P_NEW AS VARCHAR(20)), 'null'));
END^

SET TERM ; ^

COMMIT;

SET TERM ^ ;

/* Rights of procedures, triggers and functions on what they use, as the
   roles and grants script gives them, now for the journal's triggers
   and AUDIT_COUNTER_CHANGE too. */
EXECUTE BLOCK
AS
  DECLARE WHO VARCHAR(63);
  DECLARE WHO_TYPE SMALLINT;
  DECLARE WHAT VARCHAR(63);
  DECLARE WHAT_TYPE SMALLINT;
  DECLARE TO_CLAUSE VARCHAR(100);
BEGIN
  FOR SELECT DISTINCT TRIM(d.RDB$DEPENDENT_NAME), d.RDB$DEPENDENT_TYPE,
                      TRIM(d.RDB$DEPENDED_ON_NAME), d.RDB$DEPENDED_ON_TYPE
      FROM RDB$DEPENDENCIES d
      WHERE d.RDB$DEPENDENT_TYPE IN (2, 5, 15)
        AND d.RDB$DEPENDED_ON_TYPE IN (0, 1, 5, 7, 14, 15)
        AND d.RDB$DEPENDED_ON_NAME NOT STARTING WITH 'RDB$'
        AND d.RDB$DEPENDED_ON_NAME NOT STARTING WITH 'MON$'
        AND d.RDB$DEPENDED_ON_NAME NOT STARTING WITH 'SEC$'
        AND d.RDB$PACKAGE_NAME IS NULL
      INTO :WHO, :WHO_TYPE, :WHAT, :WHAT_TYPE
  DO
  BEGIN
    TO_CLAUSE = CASE WHO_TYPE
                  WHEN 2 THEN 'TRIGGER'
                  WHEN 5 THEN 'PROCEDURE'
                  ELSE 'FUNCTION'
                END || ' "' || WHO || '"';
    IF (WHAT = 'AUDIT_LOG') THEN
      /* The journal of changes is only ever added to. */
      EXECUTE STATEMENT 'GRANT INSERT ON "' || WHAT || '" TO ' || TO_CLAUSE;
    ELSE IF (WHAT_TYPE IN (0, 1)) THEN
      EXECUTE STATEMENT 'GRANT SELECT, INSERT, UPDATE, DELETE ON "' || WHAT || '" TO ' || TO_CLAUSE;
    ELSE IF (WHAT_TYPE = 5) THEN
      EXECUTE STATEMENT 'GRANT EXECUTE ON PROCEDURE "' || WHAT || '" TO ' || TO_CLAUSE;
    ELSE IF (WHAT_TYPE = 15) THEN
      EXECUTE STATEMENT 'GRANT EXECUTE ON FUNCTION "' || WHAT || '" TO ' || TO_CLAUSE;
    ELSE IF (WHAT_TYPE = 7) THEN
      EXECUTE STATEMENT 'GRANT USAGE ON EXCEPTION "' || WHAT || '" TO ' || TO_CLAUSE;
    ELSE
      EXECUTE STATEMENT 'GRANT USAGE ON SEQUENCE "' || WHAT || '" TO ' || TO_CLAUSE;
  END
END^

SET TERM ; ^

COMMIT;

/* Nobody writes the journal but its triggers; only the administrator
   (and SYSDBA, the owner) reads it. */
GRANT USAGE ON SEQUENCE GEN_AUDIT_LOG_ID TO TRIGGER AUDIT_LOG_BI;
GRANT USAGE ON EXCEPTION E_AUDIT_LOG_READ_ONLY TO TRIGGER AUDIT_LOG_BUD;
/* A counter's change is journaled by its procedure, which SET_NDOC alone
   runs. */
GRANT INSERT ON AUDIT_LOG TO PROCEDURE AUDIT_COUNTER_CHANGE;
GRANT EXECUTE ON PROCEDURE AUDIT_COUNTER_CHANGE TO PROCEDURE SET_NDOC;
GRANT SELECT ON AUDIT_LOG TO ROLE "ADMIN";
/* Like every exception, its text may reach any role's messages. */
GRANT USAGE ON EXCEPTION E_AUDIT_LOG_READ_ONLY TO ROLE "ADMIN";
GRANT USAGE ON EXCEPTION E_AUDIT_LOG_READ_ONLY TO ROLE "RESOL";
GRANT USAGE ON EXCEPTION E_AUDIT_LOG_READ_ONLY TO ROLE "SECRETAR";
GRANT USAGE ON EXCEPTION E_AUDIT_LOG_READ_ONLY TO ROLE "USER";

COMMIT;
